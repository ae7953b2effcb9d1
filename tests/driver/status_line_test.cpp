// The status line's text, its marker and the song-time test that ends playback.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "face/status_line.h"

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
    for (const Case& c : cases) {
        EXPECT_EQ(status_line_text(c.order, c.row, c.seconds), c.expected);
        // The words the web pages show: the line up to the time.
        EXPECT_EQ(status_line_words(c.order, c.row, c.seconds),
                  c.expected.substr(0, c.expected.find(' ', c.expected.find("."))));
    }
}

TEST(StatusLine, SongTimeIsTheMillisecondsReadUnsignedAsAFloat) {
    EXPECT_FLOAT_EQ(status_seconds(119999), 119.999f);
    EXPECT_GT(status_seconds(-1), 4.0e6f);
    EXPECT_EQ(status_seconds(0), 0.0f);
}

// The line is written without printf, and must read as printf's "%5.02f" would: checked on every
// song time of the first 40 minutes, on ties that round to even, on negative and tiny values,
// and on a sweep of floats' bit patterns up to 2^32 seconds.
TEST(StatusLine, TimeReadsAsPrintfWritesIt) {
    auto printf_line = [](int order, int row, float seconds) {
        char text[STATUS_LINE_SIZE];
        std::snprintf(text, sizeof text, "ord %2d row %2d seconds %5.02f %s      \r", order, row,
                      static_cast<double>(seconds), row % 8 == 0 ? "TICK" : "                   ");
        return std::string(text);
    };
    int mismatches = 0;
    auto check = [&](int order, int row, float seconds) {
        std::string expected = printf_line(order, row, seconds);
        std::string line = status_line_text(order, row, seconds);
        if (line != expected && ++mismatches <= 5)
            ADD_FAILURE() << "seconds " << seconds << ": \"" << line << "\" against \"" << expected
                          << "\"";
    };
    for (int32_t ms = 0; ms <= 40 * 60 * 1000; ++ms)
        check(ms % 200, ms % 64, status_seconds(ms));
    for (float tie : {0.125f, 0.375f, 0.625f, 0.875f, 1.125f, 2.5f / 1024, 1023.995f, 0.005f,
                      -0.005f, -0.0f, -0.001f, -12.345f, 1e-30f, 1.4e-45f})
        check(1, 2, tie);
    check(-5, -9, 1.0f);
    check(2147483647, -2147483647 - 1, 99.999f);
    for (uint32_t bits = 0; bits < 0x4F800000u; bits += 9973) { // up to 2^32
        float seconds;
        std::memcpy(&seconds, &bits, sizeof seconds);
        check(7, 16, seconds);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(StatusLine, DrawsOnlyAChangedLineTheFirstFromTheLineStart) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    StatusLine line;
    status_line_draw(out, line, 0, 0, 0);
    status_line_draw(out, line, 0, 0, 4); // the same text: 0.004 s shows as 0.00
    status_line_draw(out, line, 0, 1, 20);
    std::rewind(out);
    char text[256] = {};
    size_t got = std::fread(text, 1, sizeof text - 1, out);
    std::fclose(out);
    std::string expected = std::string("\r").append(status_line_text(0, 0, 0.0f));
    expected += status_line_text(0, 1, status_seconds(20));
    EXPECT_EQ(std::string(text, got), expected);
}
