// Text from outside (a module's title and names, a path, a reason that quotes them) as it may
// reach a person's terminal: control characters shown escaped, so that no file can move the
// cursor, retitle the window or break a message into two lines.
#pragma once

#include <string>
#include <string_view>

// `text` with every control character (C0, DEL, and C1 as UTF-8) and every byte that is not
// part of valid UTF-8 written as \xNN; everything else as it is.
std::string printable(std::string_view text);

// The same for each line of `text`, its newlines kept.
std::string printable_lines(std::string_view text);
