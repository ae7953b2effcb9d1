// Tokens, numbers, notes and names of the text form of render programs.
#include "synth/program_text_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t';
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// Whether the word is [-]digits[.digits][e[+|-]digits] or [-].digits[...].
bool decimal_syntax(std::string_view word) {
    size_t i = 0;
    if (i < word.size() && word[i] == '-') i++;
    size_t integer_digits = 0;
    while (i < word.size() && digit(word[i]))
        i++, integer_digits++;
    size_t fraction_digits = 0;
    if (i < word.size() && word[i] == '.') {
        i++;
        while (i < word.size() && digit(word[i]))
            i++, fraction_digits++;
    }
    if (integer_digits + fraction_digits == 0) return false;
    if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
        i++;
        if (i < word.size() && (word[i] == '+' || word[i] == '-')) i++;
        size_t exponent_digits = 0;
        while (i < word.size() && digit(word[i]))
            i++, exponent_digits++;
        if (exponent_digits == 0) return false;
    }
    return i == word.size();
}

// Whether any digit of the mantissa is not 0 (the value is not zero).
bool nonzero_mantissa(std::string_view word) {
    for (char c : word) {
        if (c == 'e' || c == 'E') break;
        if (c >= '1' && c <= '9') return true;
    }
    return false;
}

// Characters that show nothing of their own or turn the text around them: the format
// characters (bidirectional marks, embeddings, overrides and isolates, zero-width spaces and
// joiners, the byte order mark, tags, ...) and the line and paragraph separators.
constexpr uint32_t INVISIBLE_RANGES[][2] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

bool invisible(uint32_t code) {
    for (const auto& range : INVISIBLE_RANGES)
        if (code >= range[0] && code <= range[1]) return true;
    return false;
}

void escape(std::string& out, const char* form, uint32_t value) {
    char code[12];
    std::snprintf(code, sizeof code, form, static_cast<unsigned>(value));
    out += code;
}

// The length of the UTF-8 sequence that starts at `at` (2 to 4) with its character in `code`,
// or 0 when it is not a valid one (overlong, a surrogate, beyond U+10FFFF, cut short).
size_t utf8_character(std::string_view text, size_t at, uint32_t& code) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(text[at + k]); };
    uint8_t lead = byte(0);
    size_t length = lead >= 0xF0 && lead <= 0xF4  ? 4
                    : lead >= 0xE0 && lead < 0xF0 ? 3
                    : lead >= 0xC2 && lead < 0xE0 ? 2
                                                  : 0;
    if (length == 0 || at + length > text.size()) return 0;
    code = lead & (0x7F >> length);
    for (size_t k = 1; k < length; k++) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(k) & 0x3F);
    }
    bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return overlong || surrogate || code > 0x10FFFF ? 0 : length;
}

} // namespace

std::string text_shown(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        auto byte = static_cast<uint8_t>(text[at]);
        uint32_t code = 0;
        size_t length = byte < 0x80 ? 1 : utf8_character(text, at, code);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
        } else if (length <= 1 || code < 0xA0) {
            // A control character (C0, DEL, C1) or a byte that is not UTF-8: shown byte by byte.
            size_t shown = length == 0 ? 1 : length;
            for (size_t k = 0; k < shown; k++)
                escape(out, "\\x%02X", static_cast<uint8_t>(text[at + k]));
            at += shown;
            continue;
        } else if (invisible(code)) {
            escape(out, code > 0xFFFF ? "\\U%08X" : "\\u%04X", code);
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    return out;
}

bool text_tokens(std::string_view line, std::vector<TextToken>& tokens, int& bad_column) {
    tokens.clear();
    size_t i = 0;
    auto add = [&](size_t start, size_t end) {
        tokens.push_back({line.substr(start, end - start), static_cast<int>(start) + 1});
    };
    while (i < line.size()) {
        if (blank(line[i])) {
            i++;
            continue;
        }
        size_t start = i;
        if (line[i] == '#') break; // a '#' where a token starts begins the comment
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) {
                bad_column = static_cast<int>(i) + 1;
                return false;
            }
            add(start, end + 1);
            i = end + 1;
            continue;
        }
        if (line[i] == '=' || line[i] == '|') {
            add(start, i + 1);
            i++;
            continue;
        }
        if (line.substr(i, 2) == "->") {
            add(start, i + 2);
            i += 2;
            continue;
        }
        while (i < line.size() && !blank(line[i]) && line[i] != '"' && line[i] != '=' &&
               line[i] != '|' && line.substr(i, 2) != "->")
            i++;
        add(start, i);
    }
    return true;
}

bool text_float(std::string_view word, float& value, std::string& why) {
    if (!decimal_syntax(word)) {
        why.assign(1, '\'').append(text_shown(word)).append("' is not a number");
        return false;
    }
    bool range_error = false;
#if defined(__cpp_lib_to_chars)
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    range_error = ec == std::errc::result_out_of_range;
    (void)end;
#else
    // Without from_chars for floats (older libc++), the C library's conversion, which the
    // syntax check above keeps to the same words; Korvex never changes the C locale.
    std::string copy(word);
    value = std::strtof(copy.c_str(), nullptr);
    range_error = std::isinf(value) || (value == 0.0f && nonzero_mantissa(word));
#endif
    if (!range_error && value == 0.0f && nonzero_mantissa(word)) range_error = true;
    if (range_error) {
        why = std::string(word) + " is beyond the range of a 32-bit float";
        return false;
    }
    return true;
}

std::string text_of_float(float value) {
    char text[64];
#if defined(__cpp_lib_to_chars)
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
#else
    // Without to_chars for floats (older libc++): the fewest significant digits that read back
    // to the same float; nine always do.
    for (int digits = 1; digits <= 9; digits++) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    return text;
#endif
}

bool text_integer(std::string_view word, long low, long high, long& value) {
    const char* first = word.data();
    const char* last = first + word.size();
    auto [end, ec] = std::from_chars(first, last, value);
    return !word.empty() && ec == std::errc() && end == last && value >= low && value <= high;
}

bool text_note(std::string_view word, int& note) {
    // Semitones above C of each letter, from 'A'.
    static constexpr int LETTER[7] = {9, 11, 0, 2, 4, 5, 7};
    if (word.size() != 3) return false;
    char letter = word[0] >= 'a' && word[0] <= 'g' ? static_cast<char>(word[0] - 'a' + 'A') : word[0];
    if (letter < 'A' || letter > 'G' || !digit(word[2])) return false;
    int semitone = LETTER[letter - 'A'];
    if (word[1] == '#') {
        if (letter == 'E' || letter == 'B') return false;
        semitone++;
    } else if (word[1] != '-') {
        return false;
    }
    note = (word[2] - '0') * 12 + semitone;
    return true;
}

std::string text_of_note(int note) {
    static constexpr const char* NAMES[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                              "F#", "G-", "G#", "A-", "A#", "B-"};
    const char text[4] = {NAMES[note % 12][0], NAMES[note % 12][1], static_cast<char>('0' + note / 12),
                          0};
    return text;
}

bool text_quoted(std::string_view word) {
    return word.size() >= 2 && word.front() == '"' && word.back() == '"';
}

bool text_name_allowed(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}
