// The status line: order, row and song time of the sound being heard.
#pragma once

#include <cstdint>
#include <string>

// The song time in seconds as the status line shows it: the millisecond count, unsigned,
// times the single-precision 0.001, rounded to single precision.
float status_seconds(int32_t time_ms);

// "ord %2d row %2d seconds %5.02f %s      \r" with "TICK" on every eighth row.
std::string status_line_text(int order, int row, float seconds);
