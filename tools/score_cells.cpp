// Reading the tracker notation of pattern cells: note, instrument, volume column, effect.
#include "tools/score_cells.h"

#include <vector>

namespace {

// Only uppercase hex letters count, so "0a" or "1f" is rejected as malformed rather than read.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two hex digits as a byte, or -1.
int hex_byte(std::string_view text) {
    if (text.size() != 2) return -1;
    int high = hex_digit(text[0]);
    int low = hex_digit(text[1]);
    if (high < 0 || low < 0) return -1;
    return high * 16 + low;
}

// Splits on spaces and tabs only, and a run of blanks makes no empty word, so "C#4  01" gives two
// words.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start) result.push_back(text.substr(start, i - start));
    }
    return result;
}

} // namespace

bool score_note(std::string_view text, uint8_t& note, std::string& error) {
    if (text == "---" || text == "...") {
        note = 0;
        return true;
    }
    if (text == "===") {
        note = NOTE_KEY_OFF;
        return true;
    }
    // Semitones of the natural notes from C; a sharp adds one, except after E and B.
    static constexpr int NATURALS[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    // The note number counts semitones from C-0, plus one because note 0 means none. For example,
    // "C#4" is NATURALS[2] = 0 plus 1 for the sharp, giving 4 * 12 + 1 + 1 = 50; "C-0" gives 1 and
    // "B-7" gives 96.
    if (text.size() == 3 && text[0] >= 'A' && text[0] <= 'G' &&
        (text[1] == '-' || text[1] == '#') && text[2] >= '0' && text[2] <= '7') {
        bool sharp = text[1] == '#';
        // E# and B# are refused, with the equal natural note as the suggestion, so each pitch has
        // exactly one spelling.
        if (sharp && (text[0] == 'E' || text[0] == 'B')) {
            error = "there is no note " + quoted(text) + " (write " + (text[0] == 'E' ? "F" : "C") +
                    "- instead)";
            return false;
        }
        int semitone = NATURALS[text[0] - 'A'] + (sharp ? 1 : 0);
        note = static_cast<uint8_t>((text[2] - '0') * 12 + semitone + 1);
        return true;
    }
    error = "bad note " + quoted(text) + " (expected C-0 .. B-7, C#4, === or ---)";
    return false;
}

bool score_instrument_number(std::string_view text, uint8_t& instrument, std::string& error) {
    if (text == "..") {
        instrument = 0;
        return true;
    }
    // hex_byte gives -1 for malformed text, so the lower bound of 1 rejects both "00" and non-hex
    // words with a single check.
    int value = hex_byte(text);
    if (value < 1 || value > MAX_INSTRUMENTS) {
        error = "bad instrument " + quoted(text) + " (expected two hex digits 01..80 or ..)";
        return false;
    }
    instrument = static_cast<uint8_t>(value);
    return true;
}

bool score_volume_column(std::string_view text, uint8_t& volume, std::string& error) {
    if (text == "..") {
        volume = 0;
        return true;
    }
    // A leading 0..4 marks a set-volume value; the range check then drops 41..4F. The byte is 0x10
    // plus the volume, so "20" becomes 0x30 and "40" becomes 0x50.
    if (text.size() == 2 && text[0] >= '0' && text[0] <= '4') {
        int value = hex_byte(text);
        if (value >= 0 && value <= 0x40) {
            volume = static_cast<uint8_t>(0x10 + value);
            return true;
        }
    }
    // The command symbols in the order of their high nibbles 6..F.
    static constexpr std::string_view SYMBOLS = "-+DUSVPLRM";
    if (text.size() == 2 && hex_digit(text[1]) >= 0) {
        size_t command = SYMBOLS.find(text[0]);
        if (command != std::string_view::npos) {
            // The symbol's index in SYMBOLS, plus 6, is the high nibble. For example, "P8" has
            // index 6, giving 0xC8; "-3" gives 0x63; "M1" gives 0xF1. A word such as "45" fails
            // the first branch, and its '4' is not found here either, so it is reported as bad.
            volume = static_cast<uint8_t>((0x6 + command) * 16 + hex_digit(text[1]));
            return true;
        }
    }
    error = "bad volume column " + quoted(text) +
            " (expected 00..40, one of - + D U S V P L R M and a hex digit, or ..)";
    return false;
}

bool score_effect(std::string_view text, uint8_t& effect, uint8_t& param, std::string& error) {
    if (text == "...") {
        effect = 0;
        param = 0;
        return true;
    }
    // The effect is 0..9 for a digit or 10..35 for 'A'..'Z'; lowercase letters fail. For example,
    // "A0F" gives effect 10 with param 0x0F.
    if (text.size() == 3) {
        char letter = text[0];
        int number = -1;
        if (letter >= '0' && letter <= '9') number = letter - '0';
        if (letter >= 'A' && letter <= 'Z') number = letter - 'A' + 10;
        int value = hex_byte(text.substr(1));
        if (number >= 0 && value >= 0) {
            effect = static_cast<uint8_t>(number);
            param = static_cast<uint8_t>(value);
            return true;
        }
    }
    error = "bad effect " + quoted(text) + " (expected 0-9 or A-Z and two hex digits, or ...)";
    return false;
}

bool score_cell(std::string_view text, Cell& cell, std::string& error) {
    // Reset first, so an all-blank text yields the empty cell; on failure, the fields read before
    // the bad one remain set.
    cell = Cell{};
    std::vector<std::string_view> fields = words(text);
    if (fields.empty()) return true;
    if (fields.size() != 4) {
        error = "a cell has four fields (note, instrument, volume, effect), not " +
                std::to_string(fields.size()) + ": " + quoted(text);
        return false;
    }
    // The && chain stops at the first bad field, whose reader alone writes `error`, and leaves the
    // later fields at zero.
    return score_note(fields[0], cell.note, error) &&
           score_instrument_number(fields[1], cell.instrument, error) &&
           score_volume_column(fields[2], cell.volume, error) &&
           score_effect(fields[3], cell.effect, cell.param, error);
}

std::string quoted(std::string_view text) {
    std::string result(1, '\'');
    result.append(text);
    result.push_back('\'');
    return result;
}
