// The status line: order, row and song time of the sound being heard.
#include "driver/status_line.h"

#include <cstdio>
#include <utility>

float status_seconds(int32_t time_ms) {
    return static_cast<float>(static_cast<double>(static_cast<uint32_t>(time_ms)) *
                              static_cast<double>(0.001f));
}

std::string status_line_text(int order, int row, float seconds) {
    // 19 spaces keep the line as wide as with the marker.
    const char* marker = row % 8 == 0 ? "TICK" : "                   ";
    char text[128];
    std::snprintf(text, sizeof text, "ord %2d row %2d seconds %5.02f %s      \r", order, row,
                  static_cast<double>(seconds), marker);
    return text;
}

void status_line_draw(std::FILE* out, std::string& shown, int order, int row, uint32_t time_ms) {
    std::string text =
        status_line_text(order, row, status_seconds(static_cast<int32_t>(time_ms)));
    if (text == shown) return;
    if (shown.empty()) std::fputc('\r', out);
    std::fputs(text.c_str(), out);
    std::fflush(out);
    shown = std::move(text);
}
