// What the module player shows: the header of each module and its one status line.
#pragma once

#include <cstdint>
#include <string>

#include "korvex/korvex.h"

// A real time given in frames (`rate` a second) as minutes, seconds and hundredths, cut to the
// hundredth: "3:05.27".
std::string player_time_text(uint64_t frames, int rate = KORVEX_SAMPLE_RATE);

// "Playing NAME (2/3)" and a line with the title, the channel count and the length in frames.
std::string player_header_text(const std::string& name, int number, int count,
                               const korvex_song_info& info, uint64_t length_frames,
                               int rate = KORVEX_SAMPLE_RATE);

// What the status line shows besides the position.
struct PlayerStatus {
    uint64_t frames = 0;        // real time played, at `rate`
    int orders = 0;
    uint64_t length_frames = 0; // the performance's length, at `rate`
    bool paused = false;
    int rate = KORVEX_SAMPLE_RATE;
    double gain_db = 0;
    uint32_t muted = 0; // bit c: channel c + 1
    bool loop = false;
};

// "ord  3/20  row 12  pat  5   0:23.45 / 3:25.40  spd 6 bpm 125": the order, row and pattern of
// `at`, the real time against the length, the speed and tempo; then, when they apply,
// "  vol -4 dB", "  mute 2,5-7", "  loop" and "  paused".
std::string player_status_text(const korvex_position& at, const PlayerStatus& status);

// Channels as the command line lists them, 1 to 32: "2,5-7".
std::string player_channel_list(uint32_t channels);

// The instruments of the song, one line each: number, name, then each sample's name and
// length in frames.
std::string player_instrument_list(const korvex_song* song);

// The module player's keys, a few lines.
std::string player_keys_text();

// `text` cut to fit a line of `width` columns (one column is kept free for the cursor).
std::string player_fit_width(const std::string& text, int width);
