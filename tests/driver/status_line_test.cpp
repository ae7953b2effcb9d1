// The status line's text, its marker and the song-time test that ends playback.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver/render_command.h"
#include "driver/status_line.h"

namespace {

std::string printed(int order, int row, float seconds) {
    std::FILE* out = std::tmpfile();
    status_line_print(out, order, row, seconds);
    std::string text(256, '\0');
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    return text;
}

} // namespace

TEST(StatusLine, MarksEveryEighthRowAndKeepsItsWidth) {
    const std::string tail = "      \r";
    const std::string no_marker(19, ' ');
    struct Case {
        int order, row;
        float seconds;
        std::string expected;
    } cases[] = {
        {0, 0, 0.0f, "ord  0 row  0 seconds  0.00 TICK" + tail},
        {3, 8, 12.345f, "ord  3 row  8 seconds 12.35 TICK" + tail},
        {12, 63, 119.999f, "ord 12 row 63 seconds 120.00 " + no_marker + tail},
        {30, 1, 5.0f, "ord 30 row  1 seconds  5.00 " + no_marker + tail},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printed(c.order, c.row, c.seconds), c.expected);
}

TEST(StatusLine, SongTimeEndsAtExactly120000Milliseconds) {
    EXPECT_FALSE(status_time_reached(119999, 120.0));
    EXPECT_TRUE(status_time_reached(120000, 120.0));
    EXPECT_FLOAT_EQ(status_seconds(119999), 119.999f);
    // The millisecond count is read unsigned.
    EXPECT_GT(status_seconds(-1), 4.0e6f);
    EXPECT_EQ(status_seconds(0), 0.0f);
}

TEST(StatusLine, OfflineRenderEndsWhereTheLiveLoopWould) {
    // The first song time at which the live loop's float test passes: for 120 s exactly
    // 120000 ms; for 1 s one millisecond later, because 1000 ms rounds to exactly 1.0f.
    struct Case {
        double seconds;
        int32_t ms;
    } cases[] = {{120.0, 120000}, {1.0, 1001}, {0.001, 1}};
    for (const Case& c : cases) {
        int32_t ms = render_limit_ms(c.seconds);
        EXPECT_EQ(ms, c.ms) << c.seconds;
        EXPECT_TRUE(status_time_reached(ms, c.seconds));
        EXPECT_FALSE(status_time_reached(ms - 1, c.seconds));
    }
}
