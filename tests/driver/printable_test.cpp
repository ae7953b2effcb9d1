// Outside text shown on a terminal: control characters and bytes that are not UTF-8 escaped,
// everything else (UTF-8 letters, a Windows path's backslashes) as it is.
#include <gtest/gtest.h>

#include <string>

#include "driver/printable.h"

TEST(Printable, ControlCharactersAreShownEscaped) {
    struct Case {
        std::string text, shown;
    } cases[] = {
        {"tune.xm", "tune.xm"},
        {"\x1b]0;PWNED\x07\x1b[2J", "\\x1B]0;PWNED\\x07\\x1B[2J"},
        {"two\nlines\r", "two\\x0Alines\\x0D"},
        {"del\x7f", "del\\x7F"},
        {"C:\\music\\tune.xm", "C:\\music\\tune.xm"},
        {"Motörhead \xe2\x99\xaa", "Motörhead \xe2\x99\xaa"},   // UTF-8 letters and a note
        {"c1 \xc2\x9b" "2J", "c1 \\xC2\\x9B2J"},                  // CSI as a C1 control
        {"nbsp \xc2\xa0", "nbsp \xc2\xa0"},                        // U+00A0 is not a control
        {"latin1 \xe9t\xe9", "latin1 \\xE9t\\xE9"},                // not UTF-8
        {"cut \xe2\x99", "cut \\xE2\\x99"},                        // a sequence cut short
        {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
        {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
        {std::string("nul\0x", 5), "nul\\x00x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printable(c.text), c.shown) << c.shown;
    EXPECT_EQ(printable_lines("title: \x1b[2J\nname: a\tb\n"), "title: \\x1B[2J\nname: a\\x09b\n");
}
