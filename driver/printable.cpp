// Outside text made safe to show on a terminal.
#include "driver/printable.h"

#include <cstdint>
#include <cstdio>

namespace {

void escape(std::string& out, uint8_t byte) {
    char code[5];
    std::snprintf(code, sizeof code, "\\x%02X", byte);
    out += code;
}

// The length of the UTF-8 sequence that starts at `at`, or 0 when it is not a valid one.
size_t utf8_length(std::string_view text, size_t at) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(text[at + k]); };
    uint8_t lead = byte(0);
    size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (size_t k = 1; k < length; k++)
        if ((byte(k) & 0xC0) != 0x80) return 0;
    // No overlong forms, surrogates or values beyond U+10FFFF.
    if (lead == 0xE0 && byte(1) < 0xA0) return 0;
    if (lead == 0xED && byte(1) >= 0xA0) return 0;
    if (lead == 0xF0 && byte(1) < 0x90) return 0;
    if (lead == 0xF4 && byte(1) >= 0x90) return 0;
    return length;
}

} // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        auto byte = static_cast<uint8_t>(text[at]);
        if (byte < 0x20 || byte == 0x7F) {
            escape(out, byte);
            at++;
        } else if (byte < 0x80) {
            out += static_cast<char>(byte);
            at++;
        } else if (size_t length = utf8_length(text, at);
                   length == 0 || (length == 2 && byte == 0xC2 && static_cast<uint8_t>(text[at + 1]) < 0xA0)) {
            // Not UTF-8, or a C1 control (U+0080..U+009F): shown byte by byte.
            size_t shown = length == 0 ? 1 : length;
            for (size_t k = 0; k < shown; k++)
                escape(out, static_cast<uint8_t>(text[at + k]));
            at += shown;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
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
