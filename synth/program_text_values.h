// The words of the text form of render programs: a line split into tokens, and the numbers,
// notes and names the parser reads and the printer writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TextToken {
    std::string_view text; // a quoted name keeps its quotes
    int column;            // 1-based
};

// The tokens of one line, without its comment (a '#' that starts a word, outside quotes, up to
// the end). Blanks separate tokens; '=', '|' and "->" are tokens of their own wherever they
// stand; a quoted name is one token. False, with the column, when a quote is not closed.
bool text_tokens(std::string_view line, std::vector<TextToken>& tokens, int& bad_column);

// A decimal number read as the nearest 32-bit float: [-]digits[.digits][e[+|-]digits] (or
// .digits). False, with the reason, for other text or a value beyond a float's range (one that
// rounds to infinity, or to zero from a non-zero value).
bool text_float(std::string_view word, float& value, std::string& why);

// The shortest decimal that reads back as the same float ("-0" for negative zero).
std::string text_of_float(float value);

// A whole number in [low, high], decimal with an optional '-'.
bool text_integer(std::string_view word, long low, long high, long& value);

// A note in tracker notation: a letter C D E F G A B (either case), '-' or '#' (a sharp), and
// an octave 0..9: C-0 is 0, C-4 is 48, B-9 is 119. E#, B# and the like are not notes.
bool text_note(std::string_view word, int& note);

// The note's tracker notation for 0..119.
std::string text_of_note(int note);

// The text as a message shows it, so that every byte of it can be told and none can cut the
// message, move a terminal's cursor or turn the text around it: printable ASCII and UTF-8
// letters as they are; a backslash as \\; a control character (C0, DEL, C1) or a byte that
// is not part of valid UTF-8 as \xNN, byte by byte; a format character (bidirectional marks
// and overrides, zero-width characters, the byte order mark, ...) or a line or paragraph
// separator as \uNNNN (\UNNNNNNNN beyond U+FFFF).
std::string text_shown(std::string_view text);

// Whether the word is a quoted name, "...".
bool text_quoted(std::string_view word);

// Whether the text may be a slot's name: 1 to 64 characters, none of them a quote or a control
// character.
bool text_name_allowed(std::string_view name);
