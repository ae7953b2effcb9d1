// One live performance: the device fed from the player through the live engine, the status
// line of what is heard and the keys, until the performance is over or a key ends it.
#include "driver/live_session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "driver/player_status.h"
#include "driver/printable.h"
#include "face/play_choice.h"
#include "face/status_line.h"
#include "live/live_engine.h"
#include "platform/console.h"

namespace {

constexpr int REDRAW_MS = 40; // the module player's status: at most 25 lines a second
// How long the built-in face waits for a key before it looks at the block being heard again.
// Its line changes at most once a block (20 ms), so each change is still drawn within half a
// block, and the loop sleeps instead of spinning.
constexpr int BUILTIN_WAIT_MS = 10;
constexpr uint64_t SEEK_SECONDS = 10;
constexpr double GAIN_STEP_DB = 2.0;
// Shifted digits on a US keyboard, for channels 1 to 10: the keys that solo them.
constexpr char SOLO_KEYS[] = "!@#$%^&*()";

struct LiveSession {
    korvex_song* song = nullptr;
    korvex_player* player = nullptr;
    LiveFace face = LiveFace::module;
    int orders = 0;
    uint64_t length_frames = 0;
    std::unique_ptr<LiveEngine> engine = std::make_unique<LiveEngine>();
    bool device = false;
    bool paused = false;
    int last_key = 0; // the built-in face keeps the last key from pass to pass
    int channels = 0;
    int rate = KORVEX_SAMPLE_RATE;
    // The controls the keys change, handed to the live engine.
    uint32_t muted = 0;
    double gain_db = 0;
    bool loop = false;
    std::string message; // lines to print above the status line
};

void send_controls(LiveSession& s) {
    live_set_controls(*s.engine, s.muted, s.gain_db, s.loop);
}

void toggle_mute(LiveSession& s, int channel) {
    if (channel >= s.channels) return;
    s.muted ^= uint32_t{1} << channel;
}

// Solos a channel: every other one muted; the channel already alone brings them all back.
void solo(LiveSession& s, int channel) {
    if (channel >= s.channels) return;
    uint32_t all = s.channels >= 32 ? ~uint32_t{0} : (uint32_t{1} << s.channels) - 1;
    uint32_t others = all & ~(uint32_t{1} << channel);
    s.muted = (s.muted & all) == others ? 0 : others;
}

// What the status has shown: the last text and when it was drawn.
struct StatusOutput {
    bool terminal = console_output_is_terminal();
    std::string last;   // the module player's
    StatusLine builtin; // the built-in song's
    std::chrono::steady_clock::time_point drawn{};
};

// The module player's keys; returns how the key ends the session, or `over` when it does not.
// An arrow adds its step to `seek` (frames, either way); the seek is made once the keys that
// are waiting have been read.
LiveEnd module_key(LiveSession& s, int key, int64_t& seek) {
    if (key >= '1' && key <= '9') {
        toggle_mute(s, key - '1');
        return LiveEnd::over;
    }
    if (key == '0') {
        toggle_mute(s, 9);
        return LiveEnd::over;
    }
    for (int c = 0; SOLO_KEYS[c] != '\0'; ++c)
        if (key == SOLO_KEYS[c]) {
            solo(s, c);
            return LiveEnd::over;
        }
    switch (key) {
    case '+':
    case '=':
        s.gain_db = std::min(s.gain_db + GAIN_STEP_DB, KORVEX_MAX_GAIN_DB);
        break;
    case '-':
    case '_':
        s.gain_db = std::max(s.gain_db - GAIN_STEP_DB, KORVEX_MIN_GAIN_DB);
        break;
    case 'l':
    case 'L':
        s.loop = !s.loop;
        break;
    case 'i':
    case 'I':
        s.message += player_instrument_list(s.song);
        break;
    case 'h':
    case 'H':
    case '?':
        s.message += player_keys_text();
        break;
    case 'q':
    case 'Q':
    case KEY_ESCAPE:
        return LiveEnd::quit;
    case 'n':
    case 'N':
        return LiveEnd::next;
    case 'p':
    case 'P':
        return LiveEnd::previous;
    case ' ':
        s.paused = !s.paused;
        live_pause(*s.engine, s.paused);
        break;
    case KEY_RIGHT:
        seek += static_cast<int64_t>(SEEK_SECONDS * s.rate);
        break;
    case KEY_LEFT:
        seek -= static_cast<int64_t>(SEEK_SECONDS * s.rate);
        break;
    default:
        break;
    }
    return LiveEnd::over;
}

// Takes a key when one comes within a short wait (the built-in face's few milliseconds, the
// module face's half a redraw period); true when it ends the session with `end`. The status is
// still drawn once after it.
bool take_key(LiveSession& s, const LivePosition& heard, LiveEnd& end) {
    if (s.face == LiveFace::builtin) {
        if (console_wait_key(BUILTIN_WAIT_MS)) s.last_key = console_read_key() & 0xFF;
        end = LiveEnd::quit;
        return s.last_key == KEY_ESCAPE;
    }
    if (!console_wait_key(REDRAW_MS / 2)) return false;
    // Every key waiting is taken before anything slow happens: a held arrow makes one seek of
    // all its steps, and a q behind arrows quits at once instead of after their seeks.
    int64_t seek = 0;
    end = LiveEnd::over;
    while (end == LiveEnd::over && console_key_waiting())
        end = module_key(s, console_read_key(), seek);
    if (end != LiveEnd::over) return true;
    send_controls(s);
    if (seek != 0) {
        // From a seek the output thread has not taken yet, so that quick keys add up.
        uint64_t pending = live_pending_seek(*s.engine);
        auto here = static_cast<int64_t>(pending != LIVE_NO_SEEK ? pending : heard.frames);
        live_seek(*s.engine, static_cast<uint64_t>(std::max<int64_t>(here + seek, 0)));
    }
    return false;
}

// The module player's line: redrawn in place on a terminal; elsewhere a line of its own.
void show_module_status(StatusOutput& out, LiveSession& s, const LivePosition& heard) {
    if (!s.message.empty()) {
        // Above the status line, which is drawn again below it.
        if (out.terminal) std::fputs("\r\x1b[K", stdout);
        std::fputs(printable_lines(s.message).c_str(), stdout);
        std::fflush(stdout);
        s.message.clear();
        out.last.clear();
        out.drawn = {};
    }
    PlayerStatus status;
    status.frames = heard.frames;
    status.orders = s.orders;
    status.length_frames = s.length_frames;
    status.paused = s.paused;
    status.rate = s.rate;
    status.gain_db = s.gain_db;
    status.muted = s.muted;
    status.loop = s.loop;
    std::string text = player_status_text(heard.at, status);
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

// Says why nothing is heard, in one line; the module player's line also says what to do
// instead, for the run ends there.
void tell_no_sound(const LiveSession& s) {
    if (s.player == nullptr) {
        std::fputs("korvex: no sound: out of memory\n", stderr);
        return;
    }
    const char* instead = "";
    if (s.face == LiveFace::module)
#ifdef _WIN32
        instead = "; render it with --render FILE.wav";
#else
        instead = "; render it with --render FILE.wav, or play it silently with "
                  "SDL_AUDIODRIVER=dummy";
#endif
    std::fprintf(stderr, "korvex: no sound: no sound device could be opened (%s)%s\n",
                 live_device_error(*s.engine), instead);
}

} // namespace

LiveEnd live_session_run(korvex_song* song, const korvex_player_options& options, LiveFace face,
                         uint32_t muted, uint64_t length_frames) {
    LiveSession s;
    s.song = song;
    s.player = korvex_player_create_with(song, &options);
    s.face = face;
    korvex_song_info info;
    korvex_song_get_info(song, &info);
    s.orders = info.orders;
    s.channels = info.channels;
    s.length_frames = length_frames;
    s.rate = options.sample_rate;
    // Only the song's channels can be muted.
    s.muted = muted & (info.channels >= 32 ? ~uint32_t{0} : (uint32_t{1} << info.channels) - 1);
    s.gain_db = options.gain_db;
    s.loop = options.loop != 0;
    play_mute_channels(s.player, s.muted);
    send_controls(s);
    // A module's keys change its sound while it plays: its engine keeps what it needs to render
    // them again at once. The built-in song has no such keys.
    s.device =
        s.player != nullptr && (face == LiveFace::module ? live_start_following(*s.engine, s.player)
                                                         : live_start(*s.engine, s.player));
    LiveEnd end = LiveEnd::over;
    if (!s.device) {
        tell_no_sound(s);
        // Song time cannot move without a device: a module's status would stand still, so its
        // run ends here. The built-in song shows its start until Escape, as the canonical
        // program does, unless no key can ever come.
        if (face == LiveFace::module || !console_has_keys()) end = LiveEnd::no_device;
    }
    StatusOutput out;
    while (end != LiveEnd::no_device) {
        LivePosition heard = live_position(*s.engine);
        bool key_ends = take_key(s, heard, end);
        heard = live_position(*s.engine);
        if (face == LiveFace::builtin)
            status_line_draw(stdout, out.builtin, heard.at.order, heard.at.row, heard.at.time_ms);
        else
            show_module_status(out, s, heard);
        if (key_ends) break;
        if (heard.at.ended) {
            end = LiveEnd::over;
            break;
        }
    }
    // The built-in song always closes its line; the module player only a line it drew in place.
    if (face == LiveFace::builtin || (out.terminal && !out.last.empty())) std::fputs("\n", stdout);
    std::fflush(stdout);
    live_stop(*s.engine);
    korvex_player_free(s.player);
    return end;
}
