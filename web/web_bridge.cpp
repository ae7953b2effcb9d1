// What the page adds to libkorvex in WebAssembly: the built-in song's load with its render
// progress handed to JavaScript (a C callback cannot be a JavaScript function without a table
// entry made at run time), a player made with options given as plain numbers, and the fields of
// the library's records read through functions, so that JavaScript knows no C layout. Counts
// of frames pass as doubles (exact up to 2^53, some 6000 years of audio): this emscripten hands
// a 64-bit integer to JavaScript in two halves.
#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "face/render_blocks.h"
#include "face/render_limits.h"
#include "face/render_phase.h"
#include "face/sound_options.h"
#include "face/status_line.h"
#include "face/wav_format.h"
#include "korvex/korvex.h"

namespace {

void copy_error(const std::string& text, char* error, size_t error_size) {
    size_t n = std::min(text.size(), error_size - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), error);
    error[n] = '\0';
}

// Calls Module.onRenderAction(action) when the JavaScript side set it.
EM_JS(void, report_render_action, (int action), {
    if (Module["onRenderAction"]) Module["onRenderAction"](action);
});

void render_action(int action, void*) {
    report_render_action(action);
}

// Calls Module.onRenderProgress(timeMs) every 250 blocks of a render, when it is set.
EM_JS(void, report_render_progress, (uint32_t time_ms), {
    if (Module["onRenderProgress"]) Module["onRenderProgress"](time_ms);
});

} // namespace

// A performance rendered into a WAV file in memory, as korvex --render writes one.
struct WebRender {
    std::vector<uint8_t> wav;
    int blocks = 0;
    bool failed = false; // out of memory
};

namespace {

bool append_block(const RenderedBlock& block, void* user) {
    auto& render = *static_cast<WebRender*>(user);
    try {
        render.wav.insert(render.wav.end(), reinterpret_cast<const uint8_t*>(block.pcm),
                          reinterpret_cast<const uint8_t*>(block.pcm) + block.bytes);
    } catch (const std::bad_alloc&) {
        render.failed = true;
        return false;
    }
    if (++render.blocks % 250 == 0) report_render_progress(block.at.time_ms);
    return true;
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE korvex_song* korvex_web_load_builtin(char* error, size_t error_size) {
    korvex_builtin_callbacks callbacks = {render_action, nullptr, nullptr};
    return korvex_song_load_builtin(&callbacks, error, error_size);
}

// A player with the song's default options, but for a limit of `seconds` when above 0, looping
// when `loop` is 0 or 1 (-1: the song's own), and the output rate, interpolation, gain and
// stereo separation given. NULL, with the error in *error, when an option is refused or memory
// runs out.
EMSCRIPTEN_KEEPALIVE korvex_player* korvex_web_player_create(const korvex_song* song,
                                                             double seconds, int loop, int rate,
                                                             int interpolation, double gain_db,
                                                             int stereo, int* error) {
    korvex_player_options options;
    korvex_player_options_default(song, &options);
    if (seconds > 0) options.seconds = seconds;
    if (loop >= 0) options.loop = loop;
    options.sample_rate = rate;
    options.interpolation = interpolation;
    options.gain_db = gain_db;
    options.stereo_separation = stereo;
    *error = korvex_player_options_check(&options);
    korvex_player* player =
        *error == KORVEX_OK ? korvex_player_create_with(song, &options) : nullptr;
    if (player == nullptr && *error == KORVEX_OK) *error = KORVEX_ERROR_MEMORY;
    return player;
}

// Real time: the frames read from the player, the frames of the song's performance, and a seek
// to a frame of it.
EMSCRIPTEN_KEEPALIVE double korvex_web_player_frames(const korvex_player* player) {
    return static_cast<double>(korvex_player_frames(player));
}
EMSCRIPTEN_KEEPALIVE double korvex_web_song_length_frames(const korvex_song* song) {
    return static_cast<double>(korvex_song_length_frames(song));
}
EMSCRIPTEN_KEEPALIVE int korvex_web_player_seek_frames(korvex_player* player, double frame) {
    // NaN and anything below 0 are the start; beyond 2^53 no count of frames is exact.
    double wanted = frame > 0 ? std::min(frame, 9007199254740992.0) : 0;
    return korvex_player_seek_frames(player, static_cast<uint64_t>(wanted));
}

EMSCRIPTEN_KEEPALIVE size_t korvex_web_position_size() {
    return sizeof(korvex_position);
}
EMSCRIPTEN_KEEPALIVE int korvex_web_position_order(const korvex_position* at) {
    return at->order;
}
EMSCRIPTEN_KEEPALIVE int korvex_web_position_row(const korvex_position* at) {
    return at->row;
}
EMSCRIPTEN_KEEPALIVE int korvex_web_position_pattern(const korvex_position* at) {
    return at->pattern;
}
EMSCRIPTEN_KEEPALIVE uint32_t korvex_web_position_time_ms(const korvex_position* at) {
    return at->time_ms;
}
EMSCRIPTEN_KEEPALIVE int korvex_web_position_ended(const korvex_position* at) {
    return at->ended;
}

// The song's instruments and their samples, as korvex --info lists them.
EMSCRIPTEN_KEEPALIVE size_t korvex_web_instrument_size() {
    return sizeof(korvex_instrument_info);
}
EMSCRIPTEN_KEEPALIVE const char* korvex_web_instrument_name(const korvex_instrument_info* i) {
    return i->name;
}
EMSCRIPTEN_KEEPALIVE int korvex_web_instrument_samples(const korvex_instrument_info* i) {
    return i->samples;
}
EMSCRIPTEN_KEEPALIVE size_t korvex_web_sample_size() {
    return sizeof(korvex_sample_info);
}
EMSCRIPTEN_KEEPALIVE const char* korvex_web_sample_name(const korvex_sample_info* s) {
    return s->name;
}
EMSCRIPTEN_KEEPALIVE uint32_t korvex_web_sample_length(const korvex_sample_info* s) {
    return s->length;
}
EMSCRIPTEN_KEEPALIVE int korvex_web_sample_loop(const korvex_sample_info* s) {
    return s->loop;
}

EMSCRIPTEN_KEEPALIVE size_t korvex_web_info_size() {
    return sizeof(korvex_song_info);
}
EMSCRIPTEN_KEEPALIVE const char* korvex_web_info_title(const korvex_song_info* i) {
    return i->title;
}
EMSCRIPTEN_KEEPALIVE const char* korvex_web_info_tracker(const korvex_song_info* i) {
    return i->tracker;
}
EMSCRIPTEN_KEEPALIVE int korvex_web_info_channels(const korvex_song_info* i) {
    return i->channels;
}
EMSCRIPTEN_KEEPALIVE int korvex_web_info_orders(const korvex_song_info* i) {
    return i->orders;
}
EMSCRIPTEN_KEEPALIVE int korvex_web_info_patterns(const korvex_song_info* i) {
    return i->patterns;
}
EMSCRIPTEN_KEEPALIVE int korvex_web_info_instruments(const korvex_song_info* i) {
    return i->instruments;
}
EMSCRIPTEN_KEEPALIVE int korvex_web_info_samples(const korvex_song_info* i) {
    return i->samples;
}
EMSCRIPTEN_KEEPALIVE int korvex_web_info_linear_frequencies(const korvex_song_info* i) {
    return i->linear_frequencies;
}
EMSCRIPTEN_KEEPALIVE int korvex_web_info_default_speed(const korvex_song_info* i) {
    return i->default_speed;
}
EMSCRIPTEN_KEEPALIVE int korvex_web_info_default_bpm(const korvex_song_info* i) {
    return i->default_bpm;
}

// The sound options (--seconds, --rate, ...) read as korvex reads them: the same table and
// readers, into one PlayChoice.
EMSCRIPTEN_KEEPALIVE PlayChoice* korvex_web_choice_create() {
    return new PlayChoice();
}
EMSCRIPTEN_KEEPALIVE void korvex_web_choice_free(PlayChoice* choice) {
    delete choice;
}
EMSCRIPTEN_KEEPALIVE int korvex_web_choice_takes(const char* name) {
    return sound_option_find(name) != nullptr;
}
// Reads `value` (null: missing) as option `name`'s: 1 when taken, otherwise 0 with korvex's line
// in `error`.
EMSCRIPTEN_KEEPALIVE int korvex_web_choice_read(PlayChoice* choice, const char* name,
                                                const char* value, char* error, size_t error_size) {
    const SoundOption* option = sound_option_find(name);
    if (option == nullptr) return 0;
    std::string line = value == nullptr ? sound_option_missing(*option)
                                        : sound_option_read(*option, value, *choice);
    copy_error(line, error, error_size);
    return line.empty();
}
EMSCRIPTEN_KEEPALIVE double korvex_web_choice_seconds(const PlayChoice* c) {
    return c->seconds;
}
EMSCRIPTEN_KEEPALIVE int korvex_web_choice_rate(const PlayChoice* c) {
    return c->rate;
}
EMSCRIPTEN_KEEPALIVE int korvex_web_choice_interpolation(const PlayChoice* c) {
    return c->interpolation;
}
EMSCRIPTEN_KEEPALIVE double korvex_web_choice_gain_db(const PlayChoice* c) {
    return c->gain_db;
}
EMSCRIPTEN_KEEPALIVE int korvex_web_choice_stereo(const PlayChoice* c) {
    return c->stereo;
}
// The channels heard muted (bit c: channel c + 1): those muted, and with a solo every other.
EMSCRIPTEN_KEEPALIVE uint32_t korvex_web_choice_muted(const PlayChoice* c) {
    return play_choice_muted(*c);
}

// The header of a 16-bit stereo WAV file of `data_bytes` at `rate`, as korvex --render writes
// it, into `out` (64 bytes); its size.
EMSCRIPTEN_KEEPALIVE int korvex_web_wav_header(uint8_t* out, double data_bytes, int rate) {
    WavFormat format = WAV_PCM16_STEREO;
    format.sample_rate = static_cast<uint32_t>(rate);
    WavHeader header = wav_header(format, static_cast<uint64_t>(data_bytes), true);
    std::copy(header.bytes, header.bytes + header.size, out);
    return static_cast<int>(header.size);
}

// 1 when a render of `seconds` of song time fits one WAV file; otherwise 0 with korvex's line
// in `error`.
EMSCRIPTEN_KEEPALIVE int korvex_web_render_seconds_fit(double seconds, char* error,
                                                       size_t error_size) {
    std::string line;
    bool fits = render_seconds_fit(seconds, line);
    copy_error(line, error, error_size);
    return fits;
}

// The texts the program shows, for the pages to show the same: a render action's progress
// ("Render action no.N"), the banner (Korvex's own, or with a song's title when `title` is not
// null), the song time as the status line counts it and the status line's words. Each text goes
// into `out` (`out_size` bytes).
EMSCRIPTEN_KEEPALIVE void korvex_web_render_action_text(int action, char* out, size_t out_size) {
    char words[RENDER_ACTION_TEXT_SIZE];
    render_phase_action_words(words, action);
    copy_error(words, out, out_size);
}
EMSCRIPTEN_KEEPALIVE float korvex_web_status_seconds(uint32_t time_ms) {
    return status_seconds(static_cast<int32_t>(time_ms));
}
EMSCRIPTEN_KEEPALIVE void korvex_web_status_text(int order, int row, float seconds, char* out,
                                                 size_t out_size) {
    copy_error(status_line_words(order, row, seconds), out, out_size);
}

// `player`'s performance as a 16-bit stereo WAV file, block after block until the block with
// which it is over; null when out of memory. Its bytes and blocks by the functions below; free
// it with korvex_web_render_free.
EMSCRIPTEN_KEEPALIVE WebRender* korvex_web_render_wav(korvex_player* player) {
    auto* render = new (std::nothrow) WebRender;
    if (render == nullptr) return nullptr;
    WavFormat format = WAV_PCM16_STEREO;
    format.sample_rate = static_cast<uint32_t>(korvex_player_sample_rate(player));
    try {
        render->wav.resize(wav_header_size(format));
    } catch (const std::bad_alloc&) {
        render->failed = true;
    }
    if (!render->failed) render_blocks(player, append_block, render);
    if (render->failed) {
        delete render;
        return nullptr;
    }
    WavHeader header = wav_header(format, render->wav.size() - wav_header_size(format), true);
    std::copy(header.bytes, header.bytes + header.size, render->wav.begin());
    return render;
}
EMSCRIPTEN_KEEPALIVE const uint8_t* korvex_web_render_bytes(const WebRender* render) {
    return render->wav.data();
}
EMSCRIPTEN_KEEPALIVE double korvex_web_render_size(const WebRender* render) {
    return static_cast<double>(render->wav.size());
}
EMSCRIPTEN_KEEPALIVE int korvex_web_render_blocks(const WebRender* render) {
    return render->blocks;
}
EMSCRIPTEN_KEEPALIVE void korvex_web_render_free(WebRender* render) {
    delete render;
}

// The performance Korvex's own song gets by default: its song-time limit and whether it plays
// on past the song's end.
EMSCRIPTEN_KEEPALIVE double korvex_web_builtin_seconds() {
    korvex_player_options options;
    korvex_player_options_builtin(&options);
    return options.seconds;
}
EMSCRIPTEN_KEEPALIVE int korvex_web_builtin_loop() {
    korvex_player_options options;
    korvex_player_options_builtin(&options);
    return options.loop;
}

} // extern "C"
