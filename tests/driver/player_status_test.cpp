// The module player's header and status line: times in real time, from frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/player_status.h"

TEST(PlayerStatus, TimesAreFramesOver44100CutToTheHundredth) {
    struct Case {
        uint64_t frames;
        const char* text;
    } cases[] = {
        {0, "0:00.00"},
        {440, "0:00.00"}, // a hundredth is 441 frames: cut, not rounded
        {441, "0:00.01"},
        {44100 * 59 + 44099, "0:59.99"},
        {44100 * 185 + 11907, "3:05.27"},
        {7732 * 884, "2:34.99"},
        {uint64_t{6} * 3600 * 44100, "360:00.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(player_time_text(c.frames), c.text) << c.frames;
}

TEST(PlayerStatus, HeaderAndStatusShowTheRealTimeAgainstTheLength) {
    korvex_song_info info{};
    std::strcpy(info.title, "tune");
    info.channels = 4;
    EXPECT_EQ(player_header_text("tune.xm", 2, 3, info, 44100 * 67 + 13230),
              "Playing tune.xm (2/3)\n  \"tune\", 4 channels, 1:07.30\n");
    korvex_position at{3, 12, 5, 21000, 0};
    EXPECT_EQ(player_status_text(at, 44100 * 23 + 19845, 20, 44100 * 205 + 17640, false),
              "ord  3/20  row 12  pat  5   0:23.45 / 3:25.40");
    EXPECT_EQ(player_status_text(at, 0, 20, 0, true),
              "ord  3/20  row 12  pat  5   0:00.00 / 0:00.00  paused");
}
