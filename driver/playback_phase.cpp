// Live playback with the status line: from the start of the device to the freed song.
#include "driver/playback_phase.h"

#include <cstdio>
#include <memory>

#include "driver/status_line.h"
#include "live/live_engine.h"
#include "platform/console.h"

namespace {

constexpr int KEY_ESCAPE = 27;

} // namespace

void playback_phase_run(korvex_song* song, double limit_seconds, bool stop_at_song_end) {
    korvex_player* player = korvex_player_create(song);
    auto engine = std::make_unique<LiveEngine>();
    if (!live_start(*engine, player))
        std::fprintf(stderr, "korvex: no sound: %s\n", live_device_error(*engine));

    // The last key is kept from pass to pass; the loop neither sleeps nor waits.
    int last_key = 0;
    for (;;) {
        if (console_key_waiting()) last_key = console_read_key() & 0xFF;
        PositionRecord heard = live_position(*engine);
        float seconds = status_seconds(heard.time_ms);
        status_line_print(stdout, heard.order, heard.row, seconds);
        if (static_cast<double>(seconds) > limit_seconds || last_key == KEY_ESCAPE) break;
        if (stop_at_song_end && heard.ended) break;
    }
    std::fputs("\n", stdout);
    std::fflush(stdout);
    live_stop(*engine);
    korvex_player_free(player);
    korvex_song_free(song);
}
