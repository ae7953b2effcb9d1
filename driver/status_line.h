// The status line: order, row and song time of the sound being heard.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The song time in seconds as the status line shows it: the millisecond count, unsigned,
// times the single-precision 0.001, rounded to single precision.
float status_seconds(int32_t time_ms);

// "ord %2d row %2d seconds %5.02f %s      \r" with "TICK" on every eighth row.
std::string status_line_text(int order, int row, float seconds);

// Draws the line of what is heard at `heard` on `out` when its text differs from `shown` (the
// last line drawn, "" before the first), and keeps it there. The first one starts with a
// carriage return, so that it begins at the line's start and not behind the "+" marks, where
// its tail would outlive every shorter line drawn over it.
void status_line_draw(std::FILE* out, std::string& shown, int order, int row, uint32_t time_ms);
