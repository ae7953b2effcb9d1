// Text from outside (a module's title and names, a path, a reason that quotes them) as it may
// reach a person's terminal: control and invisible characters shown escaped, so that no file
// can move the cursor, retitle the window, break a message into two lines or turn its text
// around, and every byte of it can be told. The render program's reader shows the words of a
// text in its messages the same way (text_shown).
#pragma once

#include <string>
#include <string_view>

// `text` with every control character (C0, DEL, and C1 as UTF-8) and every byte that is not
// part of valid UTF-8 written as \xNN; every format character (bidirectional marks and
// overrides, zero-width characters, the byte order mark, ...) and the line and paragraph
// separators as \uNNNN (\UNNNNNNNN beyond U+FFFF); a backslash as \\, so that a real escape
// byte and the text "\x1B" differ; printable ASCII and UTF-8 letters as they are.
std::string printable(std::string_view text);

// The same for each line of `text`, its newlines kept.
std::string printable_lines(std::string_view text);
