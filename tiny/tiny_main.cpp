// korvex-tiny: the canonical program and nothing else, built for size. The banner, the render
// progress, a "+" for every filled sample, then live play with the status line until Escape or
// the end of the performance (120 s of song time); without a sound device, the reason in one
// line and the start on the status line until Escape, as korvex says it.
// With KORVEX_PCM_OUT=FILE in the environment the performance goes, as raw 16-bit stereo PCM
// and as fast as it can be made, to FILE in place of the device: the bytes of korvex --render's
// WAV data.
#include <cstdio>

#include "face/render_phase.h"
#include "platform/console.h"
#include "tiny/tiny_play.h"

int main() {
    const char* pcm_path = tiny_pcm_path();
    if (pcm_path == nullptr) console_open();
    render_phase_print_banner(stdout);
    korvex_builtin_callbacks callbacks{render_phase_print_action, tiny_print_filled_sample, stdout};
    korvex_song* song = korvex_song_load_builtin(&callbacks, nullptr, 0);
    if (song == nullptr) {
        std::fputs("Error loading song\n", stdout);
        return 1;
    }
    int exit_code = tiny_play(song, pcm_path);
    korvex_song_free(song);
    return exit_code;
}
