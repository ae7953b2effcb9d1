/* sdl_player: plays Korvex's own song or an XM module through SDL2 with libkorvex.
 *
 *     sdl_player [--seconds N] [MODULE.xm]
 *
 * Shows order, row and the real time played about ten times a second; stops when the
 * performance is over (a module at its end, Korvex's song after 120 s of song time) or after N
 * seconds of song time. Ctrl-C ends it.
 */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <SDL.h>
#include <korvex/korvex.h>

static volatile sig_atomic_t interrupted;

static void on_interrupt(int signal_number) {
    (void)signal_number;
    interrupted = 1;
}

/* SDL's audio thread asks for sound: the player renders straight into SDL's buffer. The main
 * thread reads the position only with the device locked, so one thread at a time uses it. */
static void fill(void *user, Uint8 *stream, int bytes) {
    korvex_player_read((korvex_player *)user, (int16_t *)stream,
                       (size_t)bytes / (KORVEX_CHANNELS * sizeof(int16_t)));
}

int main(int argc, char **argv) {
    double seconds = 0; /* 0: the song's own limit */
    const char *module = NULL;
    char error[256];
    korvex_song *song;
    korvex_player *player;
    SDL_AudioSpec want, have;
    SDL_AudioDeviceID device;
    korvex_position at = {0};
    uint64_t frames;
    korvex_player_options options;
    int i;

    for (i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--seconds") == 0 && i + 1 < argc && atof(argv[i + 1]) > 0) {
            seconds = atof(argv[++i]);
        } else if (argv[i][0] != '-' && !module) {
            module = argv[i];
        } else {
            fprintf(stderr, "usage: sdl_player [--seconds N] [MODULE.xm]\n");
            return 2;
        }
    }

    song = module ? korvex_song_load_file(module, error, sizeof error)
                  : korvex_song_load_builtin(NULL, error, sizeof error);
    if (!song) {
        fprintf(stderr, "sdl_player: %s: %s\n", module ? module : "the built-in song", error);
        return 2;
    }
    /* The song's own performance (Korvex's song: 120 s; a module: to its end), or N seconds. */
    korvex_player_options_default(song, &options);
    if (seconds > 0) options.seconds = seconds;
    player = korvex_player_create_with(song, &options);

    /* Ctrl-C is ours, not SDL's. */
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    signal(SIGINT, on_interrupt);
    SDL_zero(want);
    want.freq = KORVEX_SAMPLE_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = KORVEX_CHANNELS;
    want.samples = 1024;
    want.callback = fill;
    want.userdata = player;
    device = 0;
    if (player && SDL_Init(SDL_INIT_AUDIO) == 0)
        device = SDL_OpenAudioDevice(NULL, 0, &want, &have, 0);
    if (device == 0) {
        fprintf(stderr, "sdl_player: cannot open the sound device: %s\n",
                player ? SDL_GetError() : "out of memory");
        SDL_Quit();
        korvex_player_free(player);
        korvex_song_free(song);
        return 1;
    }

    SDL_PauseAudioDevice(device, 0);
    while (!interrupted && !at.ended) {
        SDL_Delay(100);
        SDL_LockAudioDevice(device);
        korvex_player_position(player, &at);
        frames = korvex_player_frames(player);
        SDL_UnlockAudioDevice(device);
        /* Real time: the frames handed to the device so far. */
        printf("ord %2d row %2d seconds %5.2f\r", at.order, at.row,
               (double)frames / KORVEX_SAMPLE_RATE);
        fflush(stdout);
    }
    printf("\n");

    SDL_CloseAudioDevice(device);
    SDL_Quit();
    korvex_player_free(player);
    korvex_song_free(song);
    return 0;
}
