// Reading the text form of render programs line by line: slot names, instrument lines, actions
// with their parameters and note rows; every mistake reported with its line and column.
#include "synth/program_text.h"

#include "synth/op_parameters.h"
#include "synth/op_table.h"
#include "synth/program_actions.h"
#include "synth/program_budget.h"
#include "synth/program_text_values.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// A copy, for joining with std::string.
std::string str(std::string_view text) {
    return std::string(text);
}

// A word of the text in a message, between single quotes, every byte of it shown.
std::string quoted(std::string_view text) {
    std::string out(1, '\'');
    out += text_shown(text);
    out += '\'';
    return out;
}

// A slot's name in a message, between double quotes, as the text writes it.
std::string name_quoted(std::string_view name) {
    std::string out(1, '"');
    out += text_shown(name);
    out += '"';
    return out;
}

// One cell of a note row as written: note, slot and volume bytes.
struct RowCell {
    // All fields start at 0, which an empty cell or a '..' field keeps.
    int8_t note = 0, slot = 0, volume = 0;
};

struct NoteRow {
    // The row number's place, for mistakes place_rows finds at the action's end.
    int line, column; // of the row number
    int row;
    std::vector<RowCell> cells;
};

// The action being read.
struct ActionBlock {
    ProgramAction action;
    int line = 0, column = 0; // of the op
    std::string keyword;
    // The op's parameters as op_text lists them; given has one entry per parameter.
    std::span<const OpParameter> parameters;
    std::vector<int> given; // per entry of parameters: the line it was given on, 0 if not
    std::vector<NoteRow> rows;
    // A faulty action is still read to its end, for its other mistakes, and then left out of the
    // program.
    bool faulty = false;  // a mistake was reported inside it
    // Set when the action line itself fails; its parameter and row lines are then skipped without
    // further mistakes.
    bool unknown = false; // its op is not known: what follows in it goes unread
};

// A mistake at its place in the text.
struct Mistake {
    int line, column;
    std::string message;
};

struct Reader {
    explicit Reader(std::string_view name) : file(text_shown(name)) {}
    std::string file; // as the messages show it
    // The earliest mistakes found so far, in the order of the text: the most that are shown
    // and the first of those that are not, whose place the line that says more follow takes.
    std::vector<Mistake> mistakes;

    // Indexed by slot; entry 0 is never named.
    std::array<std::string, SLOT_COUNT> slot_names;
    // The line each slot was named on, 0 while it has no name.
    std::vector<int> slot_name_lines = std::vector<int>(SLOT_COUNT, 0);
    std::vector<InstrumentSlot> instruments;
    // Indexed by instrument 1..PROGRAM_INSTRUMENTS_MAX, hence one entry more than the count.
    std::vector<int> instrument_lines = std::vector<int>(PROGRAM_INSTRUMENTS_MAX + 1, 0);
    std::vector<ProgramAction> actions;
    // Kept in step with actions, so a budget excess at action k is placed at its op.
    std::vector<std::pair<int, int>> action_places; // each action's line and column
    // Empty between actions; a slot, instrument or action line ends the current one.
    std::optional<ActionBlock> block;
    int line = 0;

    // Reports a mistake at `column` of line `at`; false, so that callers can return it. An
    // action's own checks come at its end, after the lines that follow its first: each mistake
    // takes its place by line and column, after those found before it at the same place.
    bool fail_at(int at, int column, const std::string& message) {
        // The action is marked faulty even when its mistake is not kept.
        if (block) block->faulty = true;
        // Inserting after every mistake at the same place keeps the order they were found in; e.g.
        // a new one at 3:5 goes after an old 3:5 and before 7:1.
        auto later = std::upper_bound(mistakes.begin(), mistakes.end(), std::pair{at, column},
                                      [](std::pair<int, int> place, const Mistake& m) {
                                          return place < std::pair{m.line, m.column};
                                      });
        // With more than PROGRAM_TEXT_ERRORS_MAX mistakes before it, this one would never be
        // shown.
        if (later - mistakes.begin() > PROGRAM_TEXT_ERRORS_MAX) return false;
        mistakes.insert(later, {at, column, message});
        // At most PROGRAM_TEXT_ERRORS_MAX + 1 are kept: those shown and the one whose place the
        // "more follow" line takes.
        if (mistakes.size() > PROGRAM_TEXT_ERRORS_MAX + 1) mistakes.pop_back();
        return false;
    }
    // The mistake is placed on the line being read.
    bool fail(const TextToken& token, const std::string& message) {
        return fail_at(line, token.column, message);
    }
};

// ---- Slots -------------------------------------------------------------------------------

// A slot by number or by name (quoted, or a bare word naming a slot); `none` gives 0 where it
// is allowed.
bool slot_reference(Reader& r, const TextToken& token, bool none_allowed, int& slot) {
    // Names are looked up in the slot lines read so far, so a slot named later in the text is not
    // found here.
    std::string_view word = token.text;
    if (none_allowed && word == "none") {
        slot = 0;
        return true;
    }
    long number = 0;
    // A leading '-' is taken as a number, so "-3" is reported as outside 1..19 rather than as an
    // unknown name.
    if (!word.empty() && ((word[0] >= '0' && word[0] <= '9') || word[0] == '-')) {
        if (!text_integer(word, 1, SLOT_COUNT - 1, number))
            return r.fail(token, "a slot is 1.." + std::to_string(SLOT_COUNT - 1) + ", not " +
                                     quoted(word));
        slot = static_cast<int>(number);
        return true;
    }
    std::string_view name = text_quoted(word) ? word.substr(1, word.size() - 2) : word;
    for (int s = 1; s < SLOT_COUNT; s++) {
        // Unnamed slots are skipped, so an empty name ('""') never matches a slot without one.
        if (!r.slot_names[s].empty() && r.slot_names[s] == name) {
            slot = s;
            return true;
        }
    }
    return r.fail(token, "no slot is named " + name_quoted(name) +
                             (none_allowed ? " (a slot is a number, a name or none)" : ""));
}

bool slot_line(Reader& r, const std::vector<TextToken>& t) {
    // Exactly three tokens: the keyword, the slot number and the quoted name.
    if (t.size() != 3 || !text_quoted(t[2].text)) return r.fail(t[0], "write 'slot N \"name\"'");
    long slot = 0;
    if (!text_integer(t[1].text, 1, SLOT_COUNT - 1, slot))
        return r.fail(t[1], "a slot is 1.." + std::to_string(SLOT_COUNT - 1) + ", not " +
                                quoted(t[1].text));
    std::string_view name = t[2].text.substr(1, t[2].text.size() - 2);
    if (!text_name_allowed(name))
        return r.fail(t[2], "a slot's name is 1 to 64 characters, without quotes or control "
                            "characters");
    // A second name for one slot is reported at its number, with the line of the first.
    if (r.slot_name_lines[slot] != 0)
        return r.fail(t[1], "slot " + std::to_string(slot) + " is named twice (first on line " +
                                std::to_string(r.slot_name_lines[slot]) + ")");
    // This slot has no name yet, so any match is another slot's.
    for (int s = 1; s < SLOT_COUNT; s++)
        if (r.slot_names[s] == name)
            return r.fail(t[2], "the name " + name_quoted(name) + " is slot " + std::to_string(s) +
                                    "'s already (line " + std::to_string(r.slot_name_lines[s]) +
                                    ")");
    r.slot_names[slot] = str(name);
    r.slot_name_lines[slot] = r.line;
    return true;
}

bool instrument_line(Reader& r, const std::vector<TextToken>& t) {
    // Exactly four tokens: the keyword, the instrument, the word slot and the slot.
    if (t.size() != 4 || t[2].text != "slot") return r.fail(t[0], "write 'instrument N slot S'");
    long instrument = 0;
    if (!text_integer(t[1].text, 1, PROGRAM_INSTRUMENTS_MAX, instrument))
        return r.fail(t[1], "an instrument is 1.." + std::to_string(PROGRAM_INSTRUMENTS_MAX) +
                                ", not " + quoted(t[1].text));
    int slot = 0;
    // The slot is resolved before the duplicate check, so a bad slot is the mistake reported.
    if (!slot_reference(r, t[3], false, slot)) return false;
    if (r.instrument_lines[instrument] != 0)
        return r.fail(t[1], "instrument " + std::to_string(instrument) +
                                " is given twice (first on line " +
                                std::to_string(r.instrument_lines[instrument]) + ")");
    r.instrument_lines[instrument] = r.line;
    // Kept in the order of the text; parse sorts them by instrument.
    r.instruments.push_back({static_cast<int32_t>(instrument), slot});
    return true;
}

// ---- Parameters --------------------------------------------------------------------------

std::string choice_words(const OpParameter& p) {
    // E.g. choices sine, square and saw give "sine, square or saw".
    std::string words;
    for (size_t i = 0; i < p.choices.size(); i++) {
        if (i > 0) words += i + 1 == p.choices.size() ? " or " : ", ";
        words += p.choices[i].word;
    }
    return words;
}

bool curve_points(Reader& r, const std::vector<TextToken>& values, std::vector<CurvePoint>& curve) {
    curve.clear();
    // The single word none gives an empty curve.
    if (values.size() == 1 && values[0].text == "none") return true;
    // The 256th value is the one reported.
    if (values.size() > CURVE_POINTS_MAX)
        return r.fail(values[CURVE_POINTS_MAX],
                      "a curve has at most " + std::to_string(CURVE_POINTS_MAX) + " points");
    for (const TextToken& token : values) {
        // Split at the first colon: x before it, y all after it.
        size_t colon = token.text.find(':');
        if (colon == std::string_view::npos)
            return r.fail(token, "a curve point is written x:y, not " + quoted(token.text));
        CurvePoint point{};
        std::string why;
        if (!text_float(token.text.substr(0, colon), point.x, why) ||
            !text_float(token.text.substr(colon + 1), point.y, why))
            return r.fail(token, "in the point " + quoted(token.text) + ": " + why);
        curve.push_back(point);
    }
    return true;
}

// The value of one parameter, into the action.
bool parameter_value(Reader& r, const OpParameter& p, const std::vector<TextToken>& values,
                     ProgramAction& action) {
    // A curve takes all its values; every other kind takes exactly one, and the second value is
    // reported when there are more.
    if (p.kind == ParameterKind::points) return curve_points(r, values, action.curves[p.index]);
    if (values.size() != 1)
        return r.fail(values[values.size() > 1 ? 1 : 0],
                      quoted(p.name) + " takes one value, not " + std::to_string(values.size()));
    const TextToken& token = values[0];
    std::string_view word = token.text;
    long number = 0;
    switch (p.kind) {
    case ParameterKind::number: {
        std::string why;
        // text_float writes the parameter's float in place and explains a failure in why.
        if (!text_float(word, action.floats[p.index], why)) return r.fail(token, why);
        return true;
    }
    case ParameterKind::integer:
        // Stored in the int or the byte stream by the parameter's place, within p.low..p.high.
        if (!text_integer(word, p.low, p.high, number))
            return r.fail(token, quoted(p.name) + " is a whole number " + std::to_string(p.low) +
                                     ".." + std::to_string(p.high) + ", not " + quoted(word));
        if (p.place == ParameterPlace::int_param)
            action.ints[p.index] = static_cast<int32_t>(number);
        else
            action.bytes[p.index] = static_cast<uint8_t>(number);
        return true;
    case ParameterKind::note: {
        int note = 0;
        // A note name first, then a raw byte 0..255.
        if (text_note(word, note)) {
            action.bytes[p.index] = static_cast<uint8_t>(note);
            return true;
        }
        if (!text_integer(word, 0, 255, number))
            return r.fail(token, "a note is written C-4, C#4 ... B-9, or as a number 0..255, "
                                 "not " +
                                     quoted(word));
        action.bytes[p.index] = static_cast<uint8_t>(number);
        return true;
    }
    case ParameterKind::slot:
    case ParameterKind::slot_or_none: {
        int slot = 0;
        // For slot_or_none, none gives byte 0.
        if (!slot_reference(r, token, p.kind == ParameterKind::slot_or_none, slot)) return false;
        action.bytes[p.index] = static_cast<uint8_t>(slot);
        return true;
    }
    case ParameterKind::choice:
        // A choice word gives its value; otherwise any byte 0..255 is accepted as it stands.
        for (const ParameterChoice& choice : p.choices) {
            if (word == choice.word) {
                action.bytes[p.index] = choice.value;
                return true;
            }
        }
        if (!text_integer(word, 0, 255, number))
            return r.fail(token, quoted(p.name) + " is " + choice_words(p) +
                                     " (or a number 0..255), not " + quoted(word));
        action.bytes[p.index] = static_cast<uint8_t>(number);
        return true;
    // Point counts never reach this switch: parameter_line skips them.
    default:
        return false;
    }
}

bool parameter_line(Reader& r, const std::vector<TextToken>& t) {
    if (!r.block)
        return r.fail(t[0], "a parameter outside an action (an action starts with "
                            "'action OP -> SLOT')");
    // The action's op is not known, and its first mistake is already reported.
    if (r.block->unknown) return false;
    ActionBlock& b = *r.block;
    // The values after t[0] and the '=' token in t[1].
    const std::vector<TextToken> values(t.begin() + 2, t.end());
    for (size_t i = 0; i < b.parameters.size(); i++) {
        const OpParameter& p = b.parameters[i];
        // Matched by name among the parameters this op takes; point counts have no line of their
        // own, as the assembler sets them from the curves.
        if (p.kind == ParameterKind::point_count || t[0].text != p.name ||
            !op_parameter_taken(b.action.op_byte, p))
            continue;
        if (b.given[i] != 0)
            return r.fail(t[0], quoted(p.name) + " is given twice (first on line " +
                                    std::to_string(b.given[i]) + ")");
        // Recorded before the value is read, so a bad value still counts as given and is not also
        // reported missing at the action's end.
        b.given[i] = r.line;
        // Reported at the '=' itself.
        if (values.empty()) return r.fail(t[1], quoted(t[0].text) + " has no value after '='");
        return parameter_value(r, p, values, b.action);
    }
    return r.fail(t[0], b.keyword + " has no parameter " + quoted(t[0].text));
}

// ---- Note rows ---------------------------------------------------------------------------

// A note field: --- (none), a note C#0..B-9, or a number -128..127.
bool cell_note(Reader& r, const TextToken& token, int8_t& note) {
    long number = 0;
    int named = 0;
    // The number 0 also gives no note; only the name C-0 is refused, as it reads like a note but
    // means none.
    if (token.text == "---") {
        note = 0;
    } else if (text_note(token.text, named)) {
        if (named == 0)
            return r.fail(token, "C-0 is note 0, which a cell takes as no note ('---')");
        note = static_cast<int8_t>(named);
    } else if (text_integer(token.text, -128, 127, number)) {
        note = static_cast<int8_t>(number);
    } else {
        return r.fail(token, "a cell's note is ---, C-4, C#4 ... B-9, or a number -128..127, "
                             "not " +
                                 quoted(token.text));
    }
    return true;
}

bool row_cell(Reader& r, const std::vector<TextToken>& fields, RowCell& cell) {
    // A cell with no fields is empty and stays all zero.
    if (fields.empty()) return true;
    if (fields.size() != 3)
        return r.fail(fields[0], "a cell is 'note slot volume' (e.g. 'C-4 7 ..'), or empty; "
                                 "this one has " +
                                     std::to_string(fields.size()) + " fields");
    if (!cell_note(r, fields[0], cell.note)) return false;
    int slot = 0;
    // '..' keeps slot 0; otherwise a slot number 1..19 or a name.
    if (fields[1].text != ".." && !slot_reference(r, fields[1], false, slot)) return false;
    cell.slot = static_cast<int8_t>(slot);
    long volume = 0;
    // '..' keeps volume 0; any number -128..127 is stored raw.
    if (fields[2].text != ".." && !text_integer(fields[2].text, -128, 127, volume))
        return r.fail(fields[2], "a cell's volume is .. (no change) or 1..100 (a number "
                                 "-128..127), not " +
                                     quoted(fields[2].text));
    cell.volume = static_cast<int8_t>(volume);
    return true;
}

bool row_line(Reader& r, const std::vector<TextToken>& t) {
    // Rows of an action whose op is not known are skipped without further mistakes.
    if (r.block && r.block->unknown) return false;
    if (!r.block || !(op_describe(r.block->action.op_byte).extra & EXTRA_NOTE_CELLS))
        return r.fail(t[0], "a row of note cells belongs in a note-sequencer action");
    ActionBlock& b = *r.block;
    long row = 0;
    // Rows only need to rise here; whether they fit the sequence's rows is checked at the action's
    // end.
    if (!text_integer(t[0].text, 0, 254, row))
        return r.fail(t[0], "a row number is 0..254, not " + quoted(t[0].text));
    if (!b.rows.empty() && row <= b.rows.back().row)
        return r.fail(t[0], "row " + std::to_string(row) + " after row " +
                                std::to_string(b.rows.back().row) + " (rows go up)");
    if (t.size() < 2 || t[1].text != "|")
        return r.fail(t[0], "a row is its number, then '|' and its cells separated by '|'");
    // The row number's place, for mistakes found when the rows are laid out.
    NoteRow note_row{r.line, t[0].column, static_cast<int>(row), {}};
    size_t i = 2;
    // Cells run between bars: "3 | C-4 7 .. | --- .. .." gives two cells, "3 | | C-4 7 .." an
    // empty cell then one, and "3 |" none.
    while (i <= t.size()) {
        std::vector<TextToken> fields;
        while (i < t.size() && t[i].text != "|")
            fields.push_back(t[i++]);
        // A bar that closes the row leaves no cell after it.
        if (i == t.size() && fields.empty() && t.back().text == "|") break;
        RowCell cell;
        if (!row_cell(r, fields, cell)) return false;
        note_row.cells.push_back(cell);
        // Steps over the bar that ended the cell, or past the end, which ends the loop.
        i++;
    }
    b.rows.push_back(std::move(note_row));
    return true;
}

// ---- Actions -----------------------------------------------------------------------------

bool op_word(std::string_view word, uint8_t& op_byte) {
    // A keyword first; otherwise 0x (or 0X) and one or two hex digits, so 0xF and 0x0f both give
    // 15.
    if (op_byte_of_keyword(word, op_byte)) return true;
    if (word.size() < 3 || word.size() > 4 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X'))
        return false;
    unsigned value = 0;
    for (char c : word.substr(2)) {
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0) return false;
        value = value * 16 + d;
    }
    op_byte = static_cast<uint8_t>(value);
    return true;
}

bool action_line(Reader& r, const std::vector<TextToken>& t) {
    if (t.size() != 4 || t[2].text != "->") {
        // A block marked unknown is opened anyway, so the lines of this action are skipped quietly
        // rather than each reported.
        r.fail(t[0], "write 'action OP -> SLOT'");
        r.block.emplace().unknown = true;
        return false;
    }
    uint8_t op_byte = 0;
    if (!op_word(t[1].text, op_byte)) {
        r.fail(t[1], "no op is called " + quoted(t[1].text) +
                         " (an op is named, or written as its byte, 0x00..0xff)");
        r.block.emplace().unknown = true;
        return false;
    }
    ActionBlock b;
    b.line = r.line;
    b.column = t[1].column;
    b.keyword = op_keyword(op_byte);
    b.parameters = op_text(op_byte).parameters;
    b.given.assign(b.parameters.size(), 0);
    b.action.op_byte = op_byte;
    // Optional float and byte parameters start at their neutral values, so leaving them out gives
    // those.
    for (const OpParameter& p : b.parameters) {
        if (!p.optional) continue;
        if (p.place == ParameterPlace::float_param) b.action.floats[p.index] = p.neutral;
        if (p.place == ParameterPlace::byte_param)
            b.action.bytes[p.index] = static_cast<uint8_t>(p.neutral);
    }
    // The block is set before the target is read, so a bad target marks the action faulty while
    // its lines are still read.
    r.block = std::move(b);
    int target = 0;
    if (!slot_reference(r, t[3], false, target)) return false;
    r.block->action.target = static_cast<uint8_t>(target);
    return true;
}

// Lays the rows' cells into the note area; the rows must fit the channels and rows given.
bool place_rows(Reader& r, ActionBlock& b) {
    // channels and rows are the action's first two bytes, set by its parameter lines.
    int channels = b.action.bytes[0];
    int rows = b.action.bytes[1];
    if (!program_cells_fit(channels, rows))
        return r.fail_at(b.line, b.column,
                         std::to_string(channels) + " channels of " + std::to_string(rows) +
                             " rows do not fit the note area: (rows + 1) * channels * 5 must "
                             "be at most " +
                             std::to_string(NOTE_DATA_BYTES));
    // Zeroed first: cells no row writes are empty, and the two bytes the sequencer does not read
    // stay 0.
    b.action.cells.assign(static_cast<size_t>(channels) * rows * NOTE_CELL_BYTES, 0);
    for (const NoteRow& row : b.rows) {
        if (row.row >= rows)
            return r.fail_at(row.line, row.column,
                             "row " + std::to_string(row.row) + " of a sequence of " +
                                 std::to_string(rows) + " rows");
        if (static_cast<int>(row.cells.size()) > channels)
            return r.fail_at(row.line, row.column,
                             "row " + std::to_string(row.row) + " has " +
                                 std::to_string(row.cells.size()) + " cells but the sequence has " +
                                 std::to_string(channels) + " channels");
        for (size_t c = 0; c < row.cells.size(); c++) {
            // Row-major: row 2, channel 1 of 4 channels starts at (2 * 4 + 1) * NOTE_CELL_BYTES.
            size_t at = (static_cast<size_t>(row.row) * channels + c) * NOTE_CELL_BYTES;
            b.action.cells[at] = static_cast<uint8_t>(row.cells[c].note);
            b.action.cells[at + 1] = static_cast<uint8_t>(row.cells[c].slot);
            b.action.cells[at + 2] = static_cast<uint8_t>(row.cells[c].volume);
        }
    }
    return true;
}

// The checks that need the whole action; then the action joins the program.
bool action_end(Reader& r) {
    if (!r.block) return true;
    // The block is moved out and reset first, so mistakes reported below are placed by fail_at
    // without touching a block.
    ActionBlock b = std::move(*r.block);
    r.block.reset();
    // The mistake at its action line was already reported.
    if (b.unknown) return false;
    std::string missing;
    for (size_t i = 0; i < b.parameters.size(); i++) {
        const OpParameter& p = b.parameters[i];
        // Missing means required, taken by this op and never given.
        if (p.optional || p.kind == ParameterKind::point_count || b.given[i] != 0 ||
            !op_parameter_taken(b.action.op_byte, p))
            continue;
        if (!missing.empty()) missing += ", ";
        missing += quoted(p.name);
    }
    // Reported at the op, and before the faulty test, so a faulty action still names what it
    // lacks.
    if (!missing.empty()) return r.fail_at(b.line, b.column, b.keyword + " needs " + missing);
    if (b.faulty) return false;
    OpDescription op = op_describe(b.action.op_byte);
    // Rows are laid out only for an action with no mistake so far.
    if ((op.extra & EXTRA_NOTE_CELLS) && !place_rows(r, b)) return false;
    if ((op.extra & EXTRA_TWO_INTS) && b.action.ints[0] > b.action.ints[1])
        return r.fail_at(b.line, b.column,
                         "the first sample " + std::to_string(b.action.ints[0]) +
                             " lies after the last " + std::to_string(b.action.ints[1]));
    r.actions.push_back(std::move(b.action));
    // Pushed with the action, so both lists keep the same index.
    r.action_places.emplace_back(b.line, b.column);
    return true;
}

bool row_number_start(std::string_view word) {
    // A note row starts with its row number.
    return !word.empty() && word[0] >= '0' && word[0] <= '9';
}

void read_line(Reader& r, std::string_view text) {
    std::vector<TextToken> t;
    int bad_column = 0;
    // Tokenising fails only on an unclosed quote, whose column is reported.
    if (!text_tokens(text, t, bad_column)) {
        r.fail_at(r.line, bad_column, "a quoted name is not closed");
        return;
    }
    if (t.empty()) return;
    std::string_view first = t[0].text;
    if (first == "slot" || first == "instrument" || first == "action") {
        // Each of these lines ends the current action first, so its deferred checks run before the
        // line is read.
        action_end(r);
        if (first == "slot") slot_line(r, t);
        if (first == "instrument") instrument_line(r, t);
        if (first == "action") action_line(r, t);
        return;
    }
    // Tested before the parameter form, so a line whose first word starts with a digit is always
    // read as a note row.
    if (row_number_start(first)) {
        row_line(r, t);
        return;
    }
    if (t.size() >= 2 && t[1].text == "=") {
        parameter_line(r, t);
        return;
    }
    r.fail(t[0], "a line is 'slot', 'instrument', 'action', 'NAME = VALUE' or a note row, not " +
                     quoted(first));
}

// Whether no mistake still to be found can come before the last one kept: those to come lie
// on the lines after this one, or at the op of the action being read (its checks at its end).
bool mistakes_settled(const Reader& r) {
    // Until more mistakes are kept than are shown, reading goes on.
    if (r.mistakes.size() <= PROGRAM_TEXT_ERRORS_MAX) return false;
    std::pair<int, int> next{r.line + 1, 0};
    // An action still open checks itself at its end and reports there at its op, which may lie
    // before the next line.
    if (r.block && !r.block->unknown) next = {r.block->line, r.block->column};
    // Reading stops once no mistake still to come could be placed before the last kept.
    return std::pair{r.mistakes.back().line, r.mistakes.back().column} <= next;
}

} // namespace

namespace {

// The mistakes of `r`, in the order of the text, as the lines that say them.
void report_mistakes(const Reader& r, std::vector<std::string>& errors) {
    for (size_t i = 0; i < r.mistakes.size(); i++) {
        const Mistake& m = r.mistakes[i];
        std::string place = r.file + ":" + std::to_string(m.line) + ":" + std::to_string(m.column);
        // The entry at index PROGRAM_TEXT_ERRORS_MAX is never shown itself; its place goes on the
        // line saying more follow.
        if (i == PROGRAM_TEXT_ERRORS_MAX)
            errors.push_back(place + ": more mistakes follow; the first " +
                             std::to_string(PROGRAM_TEXT_ERRORS_MAX) + " are shown");
        else
            errors.push_back(place + ": " + m.message);
    }
}

bool parse(std::string_view text, std::string_view file, ProgramData& data,
           std::vector<std::string>& errors, bool budgeted) {
    Reader r(file);
    size_t start = 0;
    // start may equal text.size(), so an empty text or one ending in a line break still reads one
    // last, empty line.
    while (start <= text.size() && !mistakes_settled(r)) {
        // A line ends at a line feed, a carriage return, or both together (CR LF).
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        r.line++;
        read_line(r, text.substr(start, end - start));
        // At the end of the text, the substring is empty and start goes one past the size, which
        // ends the loop.
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    // The last action has no following line to end it.
    action_end(r);
    if (!r.mistakes.empty()) {
        report_mistakes(r, errors);
        return false;
    }

    // Built apart from data, so data changes only on success.
    ProgramData read;
    program_assemble(r.actions, read);
    if (budgeted) {
        // Every action read is assembled, so the excess's action index is also an index into
        // action_places.
        if (BudgetExcess excess; !program_budget_check(program_view(read), excess)) {
            auto [line, column] = r.action_places[static_cast<size_t>(excess.action)];
            // No other mistake is kept at this point, so this is the only line reported.
            r.fail_at(line, column, excess.reason);
            report_mistakes(r, errors);
            return false;
        }
    }
    read.slot_names = r.slot_names;
    read.instruments = r.instruments;
    // instrument_lines refuses duplicates, so the sorted map has each instrument once.
    std::sort(read.instruments.begin(), read.instruments.end(),
              [](InstrumentSlot a, InstrumentSlot b) { return a.instrument < b.instrument; });
    data = std::move(read);
    return true;
}

} // namespace

bool program_text_parse(std::string_view text, std::string_view file, ProgramData& data,
                        std::vector<std::string>& errors) {
    // Reads without the budget check.
    return parse(text, file, data, errors, false);
}

bool program_text_parse_to_render(std::string_view text, std::string_view file, ProgramData& data,
                                  std::vector<std::string>& errors) {
    // Reads and refuses a program past its budget.
    return parse(text, file, data, errors, true);
}
