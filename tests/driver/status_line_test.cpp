// The status line's text, its marker and the song-time test that ends playback.
#include <gtest/gtest.h>

#include <string>

#include "driver/status_line.h"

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
        EXPECT_EQ(status_line_text(c.order, c.row, c.seconds), c.expected);
}

TEST(StatusLine, SongTimeIsTheMillisecondsReadUnsignedAsAFloat) {
    EXPECT_FLOAT_EQ(status_seconds(119999), 119.999f);
    EXPECT_GT(status_seconds(-1), 4.0e6f);
    EXPECT_EQ(status_seconds(0), 0.0f);
}
