// The status line: order, row and song time of the sound being heard.
#include "face/status_line.h"

#include <cmath>
#include <cstring>

namespace {

// `value` in decimal, at least `min_digits` digits, after a '-' when `negative`, right-aligned
// in `width` with spaces, at `p`; returns the end.
char* put_number(char* p, uint64_t value, bool negative, int width, int min_digits = 1) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 || count < min_digits);
    for (int pad = width - count - (negative ? 1 : 0); pad > 0; --pad)
        *p++ = ' ';
    if (negative) *p++ = '-';
    while (count > 0)
        *p++ = digits[--count];
    return p;
}

char* put_int(char* p, int value, int width) {
    bool negative = value < 0;
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(static_cast<int64_t>(value))
                                  : static_cast<uint64_t>(value);
    return put_number(p, magnitude, negative, width);
}

// The hundredths nearest `magnitude` (not negative), from its exact binary value: a tie goes to
// the even one, as printf rounds.
uint64_t hundredths(float magnitude) {
    uint32_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    uint32_t exponent = bits >> 23 & 0xFF;
    uint64_t mantissa = bits & 0x7FFFFF;
    int shift = 149; // the value is mantissa * 100 / 2^shift
    if (exponent != 0) {
        mantissa |= 0x800000;
        shift = 150 - static_cast<int>(exponent);
    }
    uint64_t scaled = mantissa * 100;
    if (shift <= 0) return scaled << -shift; // a whole number (below 2^40: no overflow)
    if (shift >= 40) return 0;               // below 2^-9 hundredths: rounds to 0
    uint64_t whole = scaled >> shift;
    uint64_t rest = scaled & ((uint64_t{1} << shift) - 1);
    uint64_t half = uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (whole & 1) != 0)) whole++;
    return whole;
}

} // namespace

float status_seconds(int32_t time_ms) {
    return static_cast<float>(static_cast<double>(static_cast<uint32_t>(time_ms)) *
                              static_cast<double>(0.001f));
}

void status_line_format(char* text, int order, int row, float seconds) {
    static const char TICK[] = "TICK";
    // 19 spaces keep the line as wide as with the marker.
    static const char NO_TICK[] = "                   ";
    static const char TAIL[] = "      \r";
    bool negative = std::signbit(seconds);
    uint64_t cents = hundredths(negative ? -seconds : seconds);
    char* p = text;
    std::memcpy(p, "ord ", 4);
    p = put_int(p + 4, order, 2);
    std::memcpy(p, " row ", 5);
    p = put_int(p + 5, row, 2);
    std::memcpy(p, " seconds ", 9);
    p = put_number(p + 9, cents / 100, negative, 2);
    *p++ = '.';
    p = put_number(p, cents % 100, false, 2, 2);
    *p++ = ' ';
    const char* marker = row % 8 == 0 ? TICK : NO_TICK;
    size_t marker_length = row % 8 == 0 ? sizeof TICK - 1 : sizeof NO_TICK - 1;
    std::memcpy(p, marker, marker_length);
    std::memcpy(p + marker_length, TAIL, sizeof TAIL); // with its zero
}

std::string status_line_text(int order, int row, float seconds) {
    char text[STATUS_LINE_SIZE];
    status_line_format(text, order, row, seconds);
    return text;
}

std::string status_line_words(int order, int row, float seconds) {
    std::string text = status_line_text(order, row, seconds);
    // The time follows "seconds ", padded to five places; the marker follows the time.
    size_t time = text.find_first_not_of(' ', text.find("seconds ") + 8);
    return text.substr(0, text.find(' ', time));
}

void status_line_draw(std::FILE* out, StatusLine& line, int order, int row, uint32_t time_ms) {
    char text[STATUS_LINE_SIZE];
    status_line_format(text, order, row, status_seconds(static_cast<int32_t>(time_ms)));
    if (std::strcmp(text, line.shown) == 0) return;
    if (line.shown[0] == '\0') std::fputc('\r', out);
    std::fputs(text, out);
    std::fflush(out);
    std::memcpy(line.shown, text, sizeof text);
}
