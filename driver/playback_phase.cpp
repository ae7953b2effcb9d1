// Live playback with the status line: from the start of the device to the freed song.
#include "driver/playback_phase.h"

#include <cstdio>

#include "driver/song_end.h"
#include "driver/status_line.h"
#include "platform/console.h"
#include "player/player.h"
#include "replay/module_loader.h"

namespace {

constexpr int KEY_ESCAPE = 27;

} // namespace

void playback_phase_run(Song* song, double limit_seconds, bool stop_at_song_end) {
    if (!player_start(song)) std::fprintf(stderr, "korvex: no sound: %s\n", player_device_error());

    // The last key is kept from pass to pass; the loop neither sleeps nor waits.
    int last_key = 0;
    for (;;) {
        if (console_key_waiting()) last_key = console_read_key() & 0xFF;
        int order = player_get_order(song);
        int row = player_get_row(song);
        int32_t time_ms = player_get_time_ms(song);
        float seconds = status_seconds(time_ms);
        status_line_print(stdout, order, row, seconds);
        if (static_cast<double>(seconds) > limit_seconds || last_key == KEY_ESCAPE) break;
        if (stop_at_song_end) {
            int32_t end_ms = song_end_time_ms();
            if (end_ms >= 0 && time_ms >= end_ms) break;
        }
    }
    std::fputs("\n", stdout);
    std::fflush(stdout);
    song_free(song);
}
