// What the module player shows: the header of each module and its one status line.
#pragma once

#include <cstdint>
#include <string>

#include "korvex/korvex.h"

// A real time given in frames (44100 a second) as minutes, seconds and hundredths, cut to the
// hundredth: "3:05.27".
std::string player_time_text(uint64_t frames);

// "Playing NAME (2/3)" and a line with the title, the channel count and the length in frames.
std::string player_header_text(const std::string& name, int number, int count,
                               const korvex_song_info& info, uint64_t length_frames);

// "ord  3/20  row 12  pat  5   0:23.45 / 3:25.40" and "  paused" while paused: the order, row
// and pattern of `at`, the real time `frames` against the length.
std::string player_status_text(const korvex_position& at, uint64_t frames, int orders,
                               uint64_t length_frames, bool paused);

// `text` cut to fit a line of `width` columns (one column is kept free for the cursor).
std::string player_fit_width(const std::string& text, int width);
