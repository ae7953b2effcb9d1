// Outside text made safe to show on a terminal.
#include "driver/printable.h"

#include <cstdint>
#include <cstdio>

namespace {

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

std::string printable(std::string_view text) {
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

std::string printable_lines(std::string_view text) {
    std::string out;
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            out += printable(text.substr(at));
            break;
        }
        out += printable(text.substr(at, end - at));
        out += '\n';
        at = end + 1;
    }
    return out;
}
