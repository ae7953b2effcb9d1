/* A program built against an installed libkorvex, as its users build theirs. It renders songs
 * into WAV files that must be byte-identical to `korvex --render`:
 *
 *     consumer OUT                writes OUT.blocks.wav and OUT.chunks.wav of the built-in song
 *     consumer OUT MODULE.xm      writes OUT.blocks.wav, OUT.chunks.wav and OUT.memory.wav
 *
 * Every file comes from its own player, and the players of a run take turns reading. The
 * "blocks" player reads one 884-frame block at a time until its performance is over (the
 * built-in song's 120 s of song time, a module's end), which ends the render. The "chunks"
 * player plays the same song in chunks of 1, 7, 884, 1000 and 4096 frames in turn; "memory"
 * plays a second song loaded from the module's bytes in memory, in chunks starting further
 * along that cycle. Without a module, Korvex's own render program is also written as text, read
 * back and given to Korvex's song: its first second must sound the same. Every player counts
 * the frames it gave, and the song's length in frames is the blocks player's. Exit 1 on any
 * difference of position, frames or sound between the players, or on failure.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <korvex/korvex.h>

#define MAX_CHUNK 4096

static const size_t chunk_sizes[] = {1, 7, 884, 1000, 4096};
#define CHUNK_KINDS (sizeof chunk_sizes / sizeof chunk_sizes[0])

typedef struct reader {
    korvex_player *player;
    FILE *out;
    uint64_t frames; /* read and written so far */
    size_t next_chunk;
    char path[4096];
} reader;

static void fail(const char *what, const char *detail) {
    fprintf(stderr, "consumer: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
    exit(1);
}

static void put16(unsigned char *at, unsigned value) {
    at[0] = (unsigned char)value;
    at[1] = (unsigned char)(value >> 8);
}

static void put32(unsigned char *at, uint32_t value) {
    put16(at, value & 0xFFFFu);
    put16(at + 2, value >> 16);
}

static void write_header(reader *r) {
    unsigned char h[44];
    uint32_t data_bytes = (uint32_t)(r->frames * KORVEX_CHANNELS * 2);
    memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + data_bytes);
    memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, KORVEX_CHANNELS);
    put32(h + 24, KORVEX_SAMPLE_RATE);
    put32(h + 28, KORVEX_SAMPLE_RATE * KORVEX_CHANNELS * 2);
    put16(h + 32, KORVEX_CHANNELS * 2);
    put16(h + 34, 16);
    memcpy(h + 36, "data", 4);
    put32(h + 40, data_bytes);
    if (fseek(r->out, 0, SEEK_SET) != 0 || fwrite(h, 1, sizeof h, r->out) != sizeof h)
        fail("cannot write", r->path);
}

static void open_reader(reader *r, const korvex_song *song, const char *prefix, const char *kind,
                        size_t first_chunk) {
    memset(r, 0, sizeof *r);
    snprintf(r->path, sizeof r->path, "%s.%s.wav", prefix, kind);
    r->player = korvex_player_create(song);
    r->out = fopen(r->path, "wb");
    if (!r->player || !r->out) fail("cannot start", r->path);
    r->next_chunk = first_chunk;
    write_header(r);
}

/* Reads `count` frames and appends them to the reader's file. */
static void read_frames(reader *r, size_t count) {
    static int16_t pcm[MAX_CHUNK * KORVEX_CHANNELS];
    unsigned char bytes[sizeof pcm];
    size_t i;
    if (korvex_player_read(r->player, pcm, count) != count) fail("short read", r->path);
    for (i = 0; i < count * KORVEX_CHANNELS; i++)
        put16(bytes + 2 * i, (uint16_t)pcm[i]);
    if (fwrite(bytes, 2 * KORVEX_CHANNELS, count, r->out) != count) fail("cannot write", r->path);
    r->frames += count;
}

/* Reads chunks of the cycling sizes while the next one still fits within `frames` (all of them,
 * the last one cut short, with `finish`). */
static void catch_up(reader *r, uint64_t frames, int finish) {
    for (;;) {
        size_t chunk = chunk_sizes[r->next_chunk % CHUNK_KINDS];
        if (r->frames + chunk > frames) {
            if (!finish || r->frames == frames) return;
            chunk = (size_t)(frames - r->frames);
        }
        read_frames(r, chunk);
        r->next_chunk++;
    }
}

static void close_reader(reader *r, const korvex_position *expected) {
    korvex_position at;
    korvex_player_position(r->player, &at);
    if (at.order != expected->order || at.row != expected->row || at.time_ms != expected->time_ms ||
        !at.ended != !expected->ended)
        fail("position differs from the block reader's", r->path);
    if (korvex_player_frames(r->player) != r->frames) fail("the player counts other frames", r->path);
    write_header(r);
    if (fclose(r->out) != 0) fail("cannot write", r->path);
    korvex_player_free(r->player);
}

static void *read_whole_file(const char *path, size_t *size) {
    FILE *in = fopen(path, "rb");
    void *data;
    long length;
    if (!in || fseek(in, 0, SEEK_END) != 0 || (length = ftell(in)) < 0 ||
        fseek(in, 0, SEEK_SET) != 0)
        fail("cannot read", path);
    data = malloc(length ? (size_t)length : 1);
    if (!data || fread(data, 1, (size_t)length, in) != (size_t)length) fail("cannot read", path);
    fclose(in);
    *size = (size_t)length;
    return data;
}

/* Fails with `what` unless the two songs play the same first second. */
static void expect_same_first_second(const korvex_song *one, const korvex_song *other,
                                     const char *what) {
    enum { FRAMES = 44100 };
    static int16_t first[2 * FRAMES], second[2 * FRAMES];
    korvex_player *a = korvex_player_create(one), *b = korvex_player_create(other);
    korvex_player_read(a, first, FRAMES);
    korvex_player_read(b, second, FRAMES);
    if (memcmp(first, second, sizeof first) != 0) fail(what, NULL);
    korvex_player_free(a);
    korvex_player_free(b);
}

/* Korvex's own program through its text: the song made with the program read back plays the
 * same first second as Korvex's own song. */
static void check_program_text(const korvex_song *own_song) {
    char error[1024];
    korvex_program *own_program = korvex_program_load_builtin();
    size_t length = korvex_program_text(own_program, NULL, 0);
    char *text = malloc(length + 1);
    korvex_program *read_back;
    korvex_song *song;
    if (!text || length == 0) fail("cannot write the program as text", NULL);
    korvex_program_text(own_program, text, length + 1);
    read_back = korvex_program_load_text(text, length, "printed.kvp", error, sizeof error);
    if (!read_back) fail("the printed program does not read back", error);
    song = korvex_song_load_builtin_with(read_back, NULL, error, sizeof error);
    if (!song) fail("the song with the read-back program", error);
    expect_same_first_second(own_song, song, "the read-back program sounds different");
    korvex_song_free(song);
    korvex_program_free(read_back);
    korvex_program_free(own_program);
    free(text);
}

/* The song written as an XM module and loaded back plays the same first second. */
static void check_export(const korvex_song *song) {
    char error[256];
    size_t size = korvex_song_export_xm(song, NULL, 0);
    unsigned char *file = malloc(size);
    korvex_song *exported;
    if (!file || size == 0 || korvex_song_export_xm(song, file, size) != size)
        fail("cannot export the song", NULL);
    exported = korvex_song_load_memory(file, size, error, sizeof error);
    free(file);
    if (!exported) fail("the exported module does not load", error);
    expect_same_first_second(song, exported, "the exported module sounds different");
    korvex_song_free(exported);
}

int main(int argc, char **argv) {
    const char *module = argc == 3 ? argv[2] : NULL;
    char error[256];
    korvex_song *song, *from_memory = NULL;
    reader readers[3];
    int count = module ? 3 : 2, i;
    korvex_position at = {0};

    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: consumer OUT [MODULE.xm]\n");
        return 2;
    }
    song = module ? korvex_song_load_file(module, error, sizeof error)
                  : korvex_song_load_builtin(NULL, error, sizeof error);
    if (!song) fail(module ? module : "built-in song", error);
    if (module) {
        size_t size;
        void *bytes = read_whole_file(module, &size);
        from_memory = korvex_song_load_memory(bytes, size, error, sizeof error);
        free(bytes); /* the song keeps its own copy */
        if (!from_memory) fail(module, error);
    }

    open_reader(&readers[0], song, argv[1], "blocks", 0);
    open_reader(&readers[1], song, argv[1], "chunks", 0);
    if (module) open_reader(&readers[2], from_memory, argv[1], "memory", 2);

    do {
        read_frames(&readers[0], KORVEX_BLOCK_FRAMES);
        korvex_player_position(readers[0].player, &at);
        for (i = 1; i < count; i++)
            catch_up(&readers[i], readers[0].frames, 0);
    } while (!at.ended);

    for (i = 1; i < count; i++)
        catch_up(&readers[i], readers[0].frames, 1);
    for (i = 0; i < count; i++)
        close_reader(&readers[i], &at);
    if (korvex_song_length_frames(song) != readers[0].frames)
        fail("the song's length is not the frames of its performance", module);
    if (!module) check_program_text(song);
    check_export(song);
    korvex_song_free(song);
    korvex_song_free(from_memory);
    printf("consumer: %s: %llu frames, order %d row %d, %u ms%s\n",
           module ? module : "built-in song", (unsigned long long)readers[0].frames, at.order,
           at.row, at.time_ms, at.ended ? ", ended" : "");
    return 0;
}
