/* render: writes a song into a 16-bit stereo 44100 Hz WAV file with libkorvex, byte for byte
 * what `korvex --render` writes.
 *
 *     render OUT.wav              Korvex's own song, 120 s of song time
 *     render OUT.wav MODULE.xm    a module, until its end
 *
 * Where a performance ends is the player's to say: it is read until korvex_position.ended.
 */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <korvex/korvex.h>

static void put16(unsigned char *at, unsigned value) {
    at[0] = (unsigned char)value;
    at[1] = (unsigned char)(value >> 8);
}

static void put32(unsigned char *at, uint32_t value) {
    put16(at, value & 0xFFFFu);
    put16(at + 2, value >> 16);
}

/* The 44-byte header of a PCM WAV file: RIFF, a 16-byte "fmt " chunk, the "data" chunk's size. */
static int write_header(FILE *out, uint32_t data_bytes) {
    unsigned char h[44];
    memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + data_bytes);
    memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1); /* PCM */
    put16(h + 22, KORVEX_CHANNELS);
    put32(h + 24, KORVEX_SAMPLE_RATE);
    put32(h + 28, KORVEX_SAMPLE_RATE * KORVEX_CHANNELS * 2); /* bytes per second */
    put16(h + 32, KORVEX_CHANNELS * 2);                      /* bytes per frame */
    put16(h + 34, 16);
    memcpy(h + 36, "data", 4);
    put32(h + 40, data_bytes);
    return fwrite(h, 1, sizeof h, out) == sizeof h;
}

/* Writes the samples little-endian, as WAV stores them, whatever this machine's byte order. */
static int write_samples(FILE *out, const int16_t *samples, size_t count) {
    unsigned char bytes[KORVEX_BLOCK_FRAMES * KORVEX_CHANNELS * 2];
    size_t i;
    for (i = 0; i < count; i++)
        put16(bytes + 2 * i, (uint16_t)samples[i]);
    return fwrite(bytes, 2, count, out) == count;
}

int main(int argc, char **argv) {
    char error[256];
    const char *module = argc == 3 ? argv[2] : NULL;
    korvex_song *song;
    korvex_player *player;
    int16_t block[KORVEX_BLOCK_FRAMES * KORVEX_CHANNELS];
    korvex_position at = {0};
    uint32_t data_bytes = 0;
    FILE *out;
    int written;

    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: render OUT.wav [MODULE.xm]\n");
        return 2;
    }
    song = module ? korvex_song_load_file(module, error, sizeof error)
                  : korvex_song_load_builtin(NULL, error, sizeof error);
    if (!song) {
        fprintf(stderr, "render: %s: %s\n", module ? module : "the built-in song", error);
        return 2;
    }
    player = korvex_player_create(song);
    out = player ? fopen(argv[1], "wb") : NULL;
    if (!out) {
        if (player)
            fprintf(stderr, "render: cannot write %s\n", argv[1]);
        else
            fprintf(stderr, "render: out of memory\n");
        korvex_player_free(player);
        korvex_song_free(song);
        return 2;
    }

    /* Block after block, as a sound device would play them; the header's sizes come last. */
    written = write_header(out, 0);
    while (written) {
        korvex_player_read(player, block, KORVEX_BLOCK_FRAMES);
        korvex_player_position(player, &at);
        written = write_samples(out, block, KORVEX_BLOCK_FRAMES * KORVEX_CHANNELS);
        data_bytes += sizeof block;
        if (at.ended) break;
    }
    written = written && fseek(out, 0, SEEK_SET) == 0 && write_header(out, data_bytes);
    written = fclose(out) == 0 && written;

    korvex_player_free(player);
    korvex_song_free(song);
    if (!written) {
        fprintf(stderr, "render: cannot write %s\n", argv[1]);
        remove(argv[1]);
        return 2;
    }
    return 0;
}
