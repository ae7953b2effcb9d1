// The status line: order, row and song time of the sound being heard.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Room for one status line and its terminating zero.
constexpr int STATUS_LINE_SIZE = 96;

// The last line drawn ("" before the first).
struct StatusLine {
    char shown[STATUS_LINE_SIZE] = {};
};

// The song time in seconds as the status line shows it: the millisecond count, unsigned,
// times the single-precision 0.001, rounded to single precision.
float status_seconds(int32_t time_ms);

// "ord %2d row %2d seconds %5.02f %s      \r" with "TICK" on every eighth row, as printf writes
// it (the time rounded to hundredths, a tie to even), written without printf: `text` holds
// STATUS_LINE_SIZE characters. `seconds` is finite and below 2^40.
void status_line_format(char* text, int order, int row, float seconds);
// The same line as a string.
std::string status_line_text(int order, int row, float seconds);
// Its words alone, "ord %2d row %2d seconds %5.02f", without the marker and the carriage
// return: what the web pages show.
std::string status_line_words(int order, int row, float seconds);

// Draws the line of what is heard at `heard` on `out` when its text differs from the one
// `line` shows, and keeps it there. The first one starts with a carriage return, so that it
// begins at the line's start and not behind the "+" marks, where its tail would outlive every
// shorter line drawn over it.
void status_line_draw(std::FILE* out, StatusLine& line, int order, int row, uint32_t time_ms);
