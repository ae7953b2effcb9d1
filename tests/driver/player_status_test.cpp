// The module player's header and status line: times in real time, from frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/player_status.h"

// A hundredth is 441 frames and the remainder is dropped. For 7732 * 884 = 6835088 frames, 154
// whole seconds leave 43688 frames, and 43688 / 441 gives 99, so the text is 2:34.99. Minutes
// never roll into hours.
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
    // 13230 / 441 = 30 hundredths, so 67 s and 13230 frames show as 1:07.30.
    EXPECT_EQ(player_header_text("tune.xm", 2, 3, info, 44100 * 67 + 13230),
              "Playing tune.xm (2/3)\n  \"tune\", 4 channels, 1:07.30\n");
    // Only the first three values (order, row, pattern) and the last two (speed, bpm) show in the
    // line.
    korvex_position at{3, 12, 5, 21000, 0, 6, 125};
    PlayerStatus status;
    status.frames = 44100 * 23 + 19845;
    status.orders = 20;
    status.length_frames = 44100 * 205 + 17640;
    EXPECT_EQ(player_status_text(at, status),
              "ord  3/20  row 12  pat  5   0:23.45 / 3:25.40  spd 6 bpm 125");
    // Frames and length are left at zero, so both times show 0:00.00, and "paused" is added at the
    // end.
    PlayerStatus paused;
    paused.orders = 20;
    paused.paused = true;
    EXPECT_EQ(player_status_text(at, paused),
              "ord  3/20  row 12  pat  5   0:00.00 / 0:00.00  spd 6 bpm 125  paused");
}

// The controls the keys change show at the line's end; times count at the player's rate.
TEST(PlayerStatus, StatusMarksVolumeMutedChannelsAndLoop) {
    // At rate 48000 a hundredth is 480 frames, so 96480 frames show as 0:02.01.
    korvex_position at{0, 4, 1, 0, 0, 3, 140};
    PlayerStatus status;
    status.frames = 48000 * 2 + 480;
    status.length_frames = 48000 * 60;
    status.orders = 2;
    status.rate = 48000;
    status.gain_db = -4;
    // Bit 0 is channel 1. Consecutive channels join into a range.
    status.muted = 0b1110010; // channels 2, 5, 6, 7
    status.loop = true;
    EXPECT_EQ(player_status_text(at, status), "ord  0/2  row  4  pat  1   0:02.01 / 1:00.00  "
                                              "spd 3 bpm 140  vol -4 dB  mute 2,5-7  loop");
    // 0x80000003 sets bits 0, 1 and 31, giving "1-2,32", so even a run of two is joined.
    struct Case {
        uint32_t channels;
        const char* list;
    } cases[] = {
        {0, ""}, {1, "1"}, {0b101, "1,3"}, {0xFFFFFFFFu, "1-32"}, {0x80000003u, "1-2,32"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(player_channel_list(c.channels), c.list);
}
