// Writing a render program in its text form: slot names, instrument lines, then one block per
// action with its parameters by name and its note rows.
#include "synth/program_text.h"

#include "synth/op_parameters.h"
#include "synth/op_table.h"
#include "synth/program_actions.h"
#include "synth/program_text_values.h"

#include <cstring>

namespace {

constexpr const char* EMPTY_PROGRAM_TEXT =
    "# An empty program: no slot names, instruments or actions.\n";

// A slot is written as its quoted name only when it is 1..SLOT_COUNT-1 and has a name; any other
// value, such as 0 or a negative one, is written as a number, so slot 0 always prints as 0.
std::string slot_text(const ProgramData& data, int slot) {
    if (slot > 0 && slot < SLOT_COUNT && !data.slot_names[slot].empty())
        return "\"" + data.slot_names[slot] + "\"";
    return std::to_string(slot);
}

// The comparison is by bits, not by ==, so -0.0 against a neutral of 0.0 differs and is written,
// and a NaN matches a NaN neutral only when their bits match.
bool same_bits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string curve_text(const std::vector<CurvePoint>& curve) {
    if (curve.empty()) return "none";
    std::string text;
    for (CurvePoint point : curve) {
        if (!text.empty()) text += ' ';
        text += text_of_float(point.x) + ":" + text_of_float(point.y);
    }
    return text;
}

// The parameter's value as the text writes it; "" when it is left out (an optional parameter
// at its neutral value).
std::string value_text(const ProgramData& data, const OpParameter& p, const ProgramAction& a) {
    // Only byte parameters read a.bytes; for the other places the byte stays 0, which the integer
    // case relies on only after ruling out int_param.
    int byte = p.place == ParameterPlace::byte_param ? a.bytes[p.index] : 0;
    switch (p.kind) {
    case ParameterKind::number:
        if (p.optional && same_bits(a.floats[p.index], p.neutral)) return "";
        return text_of_float(a.floats[p.index]);
    case ParameterKind::integer:
        // Integers kept in a.ints are always written, even when the parameter is optional.
        if (p.place == ParameterPlace::int_param) return std::to_string(a.ints[p.index]);
        if (p.optional && byte == static_cast<int>(p.neutral)) return "";
        return std::to_string(byte);
    case ParameterKind::note:
        // text_of_note writes the octave as the single digit note / 12, so only 0..119 fit a note
        // name; 120 and above are written as numbers.
        return byte < 120 ? text_of_note(byte) : std::to_string(byte);
    case ParameterKind::slot:
        return slot_text(data, byte);
    case ParameterKind::slot_or_none:
        // Slot 0 stands for no slot here, and the line is left out.
        if (byte == 0) return "";
        return slot_text(data, byte);
    case ParameterKind::choice:
        for (const ParameterChoice& choice : p.choices)
            if (choice.value == byte) return choice.word;
        // A byte that matches none of the choices is still written, as its number.
        return std::to_string(byte);
    case ParameterKind::points:
        return curve_text(a.curves[p.index]);
    case ParameterKind::point_count:
        // A point count is never written as a line of its own.
        return "";
    }
    return "";
}

std::string cell_note_text(int8_t note) {
    if (note == 0) return "---";
    if (note > 0 && note < 120) return text_of_note(note);
    return std::to_string(note);
}

// The sequencer's rows that hold a cell, each as "ROW | note slot volume | ...", the cells
// after a row's last filled one left out.
void print_rows(const ProgramData& data, const ProgramAction& a, std::string& out) {
    // The first two bytes hold the channel and row counts, and cells holds rows × channels cells
    // of NOTE_CELL_BYTES each: note, slot, volume.
    int channels = a.bytes[0];
    int rows = a.bytes[1];
    // Row numbers are right-aligned: with 101 rows the last is 100 and needs three columns, but
    // with 100 rows the last is 99 and two are enough.
    int width = rows > 100 ? 3 : 2;
    for (int row = 0; row < rows; row++) {
        const uint8_t* cells = a.cells.data() + static_cast<size_t>(row) * channels * NOTE_CELL_BYTES;
        int filled = 0;
        for (int c = 0; c < channels; c++)
            if (cells[c * NOTE_CELL_BYTES] || cells[c * NOTE_CELL_BYTES + 1] ||
                cells[c * NOTE_CELL_BYTES + 2])
                filled = c + 1;
        if (filled == 0) continue;
        std::string number = std::to_string(row);
        out += "  " + std::string(width - number.size(), ' ') + number;
        for (int c = 0; c < filled; c++) {
            const uint8_t* cell = cells + c * NOTE_CELL_BYTES;
            // The slot and volume bytes are read as signed, so a byte of 128 or more prints as a
            // negative number rather than as a slot name.
            auto slot = static_cast<int8_t>(cell[1]);
            auto volume = static_cast<int8_t>(cell[2]);
            out += " | " + cell_note_text(static_cast<int8_t>(cell[0])) + " " +
                   (slot == 0 ? ".." : slot_text(data, slot)) + " " +
                   (volume == 0 ? ".." : std::to_string(volume));
        }
        out += '\n';
    }
}

void print_action(const ProgramData& data, const ProgramAction& a, std::string& out) {
    // Each block starts with a blank line; program_text_print removes the one in front of the
    // first block.
    out += "\naction " + op_keyword(a.op_byte) + " -> " + slot_text(data, a.target) + "\n";
    for (const OpParameter& p : op_text(a.op_byte).parameters) {
        // Parameters that this op byte does not take are skipped entirely.
        if (!op_parameter_taken(a.op_byte, p)) continue;
        std::string value = value_text(data, p, a);
        if (!value.empty()) out += "  " + std::string(p.name) + " = " + value + "\n";
    }
    if (op_describe(a.op_byte).extra & EXTRA_NOTE_CELLS) print_rows(data, a, out);
}

bool names_allowed(const ProgramData& data, std::string& reason) {
    for (int s = 0; s < SLOT_COUNT; s++) {
        const std::string& name = data.slot_names[s];
        if (name.empty()) continue;
        // Slot 0 may not have a name at all.
        if (s == 0 || !text_name_allowed(name)) {
            reason =
                "slot " + std::to_string(s) + "'s name \"" + text_shown(name) + "\" is not allowed";
            return false;
        }
        // Each name is compared only with earlier slots, so the first clash found names the lower
        // slot first.
        for (int t = 1; t < s; t++) {
            if (data.slot_names[t] == name) {
                reason = "slots " + std::to_string(t) + " and " + std::to_string(s) +
                         " have the same name \"" + text_shown(name) + "\"";
                return false;
            }
        }
    }
    for (size_t i = 0; i < data.instruments.size(); i++) {
        InstrumentSlot entry = data.instruments[i];
        // The strictly ascending order also rules out an instrument appearing twice.
        bool ascending = i == 0 || data.instruments[i - 1].instrument < entry.instrument;
        if (!ascending || entry.instrument < 1 || entry.instrument > PROGRAM_INSTRUMENTS_MAX ||
            entry.slot < 1 || entry.slot >= SLOT_COUNT) {
            reason = "the instrument map is not instruments 1.." +
                     std::to_string(PROGRAM_INSTRUMENTS_MAX) +
                     " in ascending order, each taking a slot 1..19";
            return false;
        }
    }
    return true;
}

} // namespace

bool program_text_print(const ProgramData& data, std::string& text, std::string& reason) {
    std::vector<ProgramAction> actions;
    // Every check runs before any output is built, so on failure text is left untouched and reason
    // holds the first problem found.
    if (!names_allowed(data, reason) || !program_actions(data, actions, reason)) return false;
    std::string out;
    for (int s = 1; s < SLOT_COUNT; s++)
        if (!data.slot_names[s].empty())
            out += "slot " + std::to_string(s) + " \"" + data.slot_names[s] + "\"\n";
    // The blank line separating the instrument lines is added only when slot lines come before
    // them.
    if (!data.instruments.empty()) out += out.empty() ? "" : "\n";
    for (InstrumentSlot entry : data.instruments)
        out += "instrument " + std::to_string(entry.instrument) + " slot " +
               slot_text(data, entry.slot) + "\n";
    for (const ProgramAction& action : actions)
        print_action(data, action, out);
    // The first action's blank line only separates it from what comes before.
    if (!out.empty() && out[0] == '\n') out.erase(0, 1);
    // A program of nothing is said by a comment, which reads back as the same nothing.
    if (out.empty()) out = EMPTY_PROGRAM_TEXT;
    text = std::move(out);
    return true;
}
