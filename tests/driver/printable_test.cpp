// Outside text shown on a terminal: control characters, bytes that are not UTF-8, invisible and
// bidirectional format characters and backslashes escaped, everything else (UTF-8 letters of
// any script) as it is. The render program's reader shows the words of a text the same way.
#include <gtest/gtest.h>

#include <string>

#include "driver/printable.h"
#include "synth/program_text_values.h"

TEST(Printable, ControlAndInvisibleCharactersAndBackslashesAreShownEscaped) {
    struct Case {
        std::string text, shown;
    } cases[] = {
        {"tune.xm", "tune.xm"},
        {"\x1b]0;PWNED\x07\x1b[2J", "\\x1B]0;PWNED\\x07\\x1B[2J"},
        {"two\nlines\r", "two\\x0Alines\\x0D"},
        {"del\x7f", "del\\x7F"},
        // A real escape byte and the text that shows one differ.
        {"\033 and \\x1B", "\\x1B and \\\\x1B"},
        {"C:\\music\\tune.xm", "C:\\\\music\\\\tune.xm"},
        {"Motörhead \xe2\x99\xaa", "Motörhead \xe2\x99\xaa"}, // UTF-8 letters and a note
        {"שלום سلام", "שלום سلام"},                           // right-to-left letters
        {"c1 \xc2\x9bJ", "c1 \\xC2\\x9BJ"},                   // CSI as a C1 control
        {"nbsp \xc2\xa0", "nbsp \xc2\xa0"},                   // U+00A0 is not a control
        {"latin1 \xe9t\xe9", "latin1 \\xE9t\\xE9"},           // not UTF-8
        {"cut \xe2\x99", "cut \\xE2\\x99"},                   // a sequence cut short
        {"overlong \xc0\xaf \xe0\x80\xaf", "overlong \\xC0\\xAF \\xE0\\x80\\xAF"},
        {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
        {"beyond \xf4\x90\x80\x80", "beyond \\xF4\\x90\\x80\\x80"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        // Bidirectional overrides, embeddings, isolates and marks.
        {"evil\u202Egnp.xm", "evil\\u202Egnp.xm"},
        {"\u202A\u202B\u202C\u202D", "\\u202A\\u202B\\u202C\\u202D"},
        {"\u2066\u2069 \u200E\u200F \u061C", "\\u2066\\u2069 \\u200E\\u200F \\u061C"},
        // Zero-width and invisible characters, the byte order mark, separators, tags.
        {"a\u200Bb\u200Dc\u2060d\u00ADe", "a\\u200Bb\\u200Dc\\u2060d\\u00ADe"},
        {"\uFEFFtitle", "\\uFEFFtitle"},
        {"line\u2028para\u2029", "line\\u2028para\\u2029"},
        {"tag\U000E0001\U000E0061", "tag\\U000E0001\\U000E0061"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printable(c.text), c.shown) << c.shown;
        EXPECT_EQ(text_shown(c.text), c.shown) << c.shown;
    }
    EXPECT_EQ(printable_lines("title: \x1b[2J\nname: a\tb\n"), "title: \\x1B[2J\nname: a\\x09b\n");
}
