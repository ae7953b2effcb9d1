// Live playback of the built-in song with its status line.
#include "driver/playback_phase.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <memory>
#include <thread>

#include "driver/status_line.h"
#include "live/live_engine.h"
#include "platform/console.h"

int playback_phase_run(korvex_song* song, double limit_seconds) {
    korvex_player* player = korvex_player_create(song);
    auto engine = std::make_unique<LiveEngine>();
    int exit_code = 0;
    bool playing = live_start(*engine, player);
    if (!playing) std::fprintf(stderr, "korvex: no sound: %s\n", live_device_error(*engine));

    bool on_terminal = console_output_is_terminal();
    std::string last;
    // The last key is kept from pass to pass; on a terminal the loop neither sleeps nor waits.
    int last_key = 0;
    if (!playing && !console_has_keys()) exit_code = 1;
    while (exit_code == 0) {
        if (console_key_waiting()) last_key = console_read_key() & 0xFF;
        PositionRecord heard = live_position(*engine);
        float seconds = status_seconds(heard.time_ms);
        if (on_terminal) {
            status_line_print(stdout, heard.order, heard.row, seconds);
        } else {
            // The same line's bytes, printed only when they change: a file or pipe is not
            // flooded with copies of it.
            std::string line = status_line_text(heard.order, heard.row, seconds);
            if (line != last) {
                std::fputs(line.c_str(), stdout);
                std::fflush(stdout);
                last = line;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        if (static_cast<double>(seconds) > limit_seconds || last_key == KEY_ESCAPE) break;
    }
    std::fputs("\n", stdout);
    std::fflush(stdout);
    live_stop(*engine);
    korvex_player_free(player);
    korvex_song_free(song);
    return exit_code;
}
