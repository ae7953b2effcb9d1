// The module player's header and status line.
#include "driver/player_status.h"

#include <cstdio>

std::string player_time_text(uint64_t frames) {
    char text[40];
    unsigned long long hundredths = frames * 100 / KORVEX_SAMPLE_RATE;
    std::snprintf(text, sizeof text, "%llu:%02llu.%02llu", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
    return text;
}

std::string player_header_text(const std::string& name, int number, int count,
                               const korvex_song_info& info, uint64_t length_frames) {
    char place[32] = "";
    if (count > 1) std::snprintf(place, sizeof place, " (%d/%d)", number, count);
    char title[32] = "(no title)";
    if (info.title[0] != '\0') std::snprintf(title, sizeof title, "\"%s\"", info.title);
    char details[96];
    std::snprintf(details, sizeof details, "%s, %d channels, %s", title, info.channels,
                  player_time_text(length_frames).c_str());
    std::string text = "Playing ";
    text.append(name).append(place).append("\n  ").append(details).append("\n");
    return text;
}

std::string player_status_text(const korvex_position& at, uint64_t frames, int orders,
                               uint64_t length_frames, bool paused) {
    char text[128];
    std::snprintf(text, sizeof text, "ord %2d/%d  row %2d  pat %2d   %s / %s%s", at.order, orders,
                  at.row, at.pattern, player_time_text(frames).c_str(),
                  player_time_text(length_frames).c_str(), paused ? "  paused" : "");
    return text;
}

std::string player_fit_width(const std::string& text, int width) {
    size_t room = width > 1 ? static_cast<size_t>(width - 1) : 0;
    return text.size() <= room ? text : text.substr(0, room);
}
