// Playing module files live, one after another, with a header, a status line and keys.
#include "driver/module_player.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "driver/module_source.h"
#include "driver/player_status.h"
#include "driver/status_line.h"
#include "live/live_engine.h"
#include "platform/console.h"

namespace {

constexpr int REDRAW_MS = 40; // at most 25 status lines a second
constexpr uint32_t SEEK_MS = 10000;

enum class Next { following, previous, quit, no_device };

struct Playback {
    korvex_song* song;
    korvex_player* player;
    int orders;
    uint32_t length_ms;
    std::unique_ptr<LiveEngine> engine = std::make_unique<LiveEngine>();
    bool paused = false;
    bool device = false;
};

// Restarts the device from the player's new place, keeping a pause.
void seek(Playback& p, uint32_t time_ms) {
    live_stop(*p.engine);
    korvex_player_seek(p.player, time_ms);
    p.device = live_start(*p.engine, p.player);
    if (p.device && p.paused) audio_device_pause(p.engine->device, true);
}

// What a key asks for; `done` is set when it leaves this module.
void handle_key(Playback& p, int key, const PositionRecord& heard, bool& done, Next& next) {
    switch (key) {
    case 'q':
    case 'Q':
    case KEY_ESCAPE:
        done = true;
        next = Next::quit;
        break;
    case 'n':
    case 'N':
        done = true;
        next = Next::following;
        break;
    case 'p':
    case 'P':
        done = true;
        next = Next::previous;
        break;
    case ' ':
        p.paused = !p.paused;
        audio_device_pause(p.engine->device, p.paused);
        break;
    case KEY_RIGHT:
        seek(p, static_cast<uint32_t>(heard.time_ms) + SEEK_MS);
        break;
    case KEY_LEFT: {
        uint32_t now = static_cast<uint32_t>(heard.time_ms);
        seek(p, now > SEEK_MS ? now - SEEK_MS : 0);
        break;
    }
    default:
        break;
    }
}

// Shows the status line: redrawn in place on a terminal; elsewhere a line only when it changed.
struct StatusOutput {
    bool terminal = console_output_is_terminal();
    std::string last;
    std::chrono::steady_clock::time_point drawn{};
};

void show_status(StatusOutput& out, const std::string& text) {
    auto now = std::chrono::steady_clock::now();
    if (text == out.last || now - out.drawn < std::chrono::milliseconds(REDRAW_MS)) return;
    out.last = text;
    out.drawn = now;
    if (out.terminal)
        std::fprintf(stdout, "\r%s\x1b[K", player_fit_width(text, console_width()).c_str());
    else
        std::fprintf(stdout, "%s\n", text.c_str());
    std::fflush(stdout);
}

Next play_one(korvex_song* song, const std::string& name, int number, int count,
              double limit_seconds, bool loop) {
    korvex_song_info info;
    korvex_song_get_info(song, &info);
    Playback p{song, korvex_player_create(song), info.orders, korvex_song_duration_ms(song)};
    std::fputs(player_header_text(name, number, count, info, p.length_ms).c_str(), stdout);
    std::fflush(stdout);
    p.device = live_start(*p.engine, p.player);
    Next next = Next::following;
    if (!p.device) {
        std::fprintf(stderr, "korvex: no sound: %s\n", live_device_error(*p.engine));
        // Song time cannot move without a device; without keys nothing could end the run.
        if (!console_has_keys()) next = Next::no_device;
    }
    StatusOutput out;
    bool done = next == Next::no_device;
    while (!done) {
        PositionRecord heard = live_position(*p.engine);
        if (console_wait_key(REDRAW_MS / 2))
            handle_key(p, console_read_key(), heard, done, next);
        heard = live_position(*p.engine);
        korvex_position at{heard.order, heard.row, heard.pattern,
                           static_cast<uint32_t>(heard.time_ms), heard.ended};
        show_status(out, player_status_text(at, p.orders, p.length_ms, p.paused));
        if ((heard.ended && !loop) ||
            (limit_seconds > 0 && status_time_reached(heard.time_ms, limit_seconds)))
            done = true;
    }
    if (out.terminal && !out.last.empty()) std::fputs("\n", stdout);
    std::fflush(stdout);
    live_stop(*p.engine);
    korvex_player_free(p.player);
    return next;
}

} // namespace

int module_player_run(const std::vector<std::string>& paths, double limit_seconds, bool loop) {
    console_open();
    int exit_code = 0;
    int count = static_cast<int>(paths.size());
    for (int k = 0; k >= 0 && k < count;) {
        std::string reason;
        korvex_song* song = module_source_load_file(paths[k], reason);
        if (!song) {
            std::fprintf(stderr, "korvex: %s: %s\n", paths[k].c_str(), reason.c_str());
            exit_code = 2;
            k++;
            continue;
        }
        module_source_report_warning(paths[k], song);
        Next next = play_one(song, paths[k], k + 1, count, limit_seconds, loop);
        korvex_song_free(song);
        if (next == Next::quit) break;
        if (next == Next::no_device) return 1;
        // The previous module from the first one is the first one again.
        k = next == Next::previous ? (k > 0 ? k - 1 : 0) : k + 1;
    }
    return exit_code;
}
