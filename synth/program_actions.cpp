// Render program actions to streams and back, in the order the interpreter reads them.
#include "synth/program_actions.h"

#include "synth/op_parameters.h"
#include "synth/op_table.h"

#include <cmath>

namespace {

// The curves an op takes, in stream order (curve_c, curve_b, curve_a), as curve numbers.
std::vector<int> curves_taken(const OpDescription& op) {
    // The curve numbers index action.curves; curve c counts its points in bytes[c + 1], so curve_c
    // (2) uses bytes[3], curve_b (1) bytes[2] and curve_a (0) bytes[1].
    std::vector<int> curves;
    if (op.extra & EXTRA_CURVE_C) curves.push_back(2);
    if (op.extra & EXTRA_CURVE_B) curves.push_back(1);
    if (op.extra & EXTRA_CURVE_A) curves.push_back(0);
    return curves;
}

// Reads the streams with one cursor each, noting when one would be read past its end.
struct StreamReader {
    // The reader keeps a reference and owns none of the streams; each cursor is the index of the
    // next unread entry in its stream.
    const ProgramData& data;
    size_t floats = 0, bytes = 0, ints = 0;
    // The flag is sticky: once any stream runs out, later reads return zeros and the flag stays
    // set.
    bool short_stream = false;

    // Past the end this returns 0 and sets short_stream rather than stopping, so a whole action is
    // read and its caller checks the flag once.
    float take_float() {
        if (floats < data.floats.size()) return data.floats[floats++];
        short_stream = true;
        return 0.0f;
    }
    uint8_t take_byte() {
        if (bytes < data.bytes.size()) return data.bytes[bytes++];
        short_stream = true;
        return 0;
    }
    int32_t take_int() {
        if (ints < data.ints.size()) return data.ints[ints++];
        short_stream = true;
        return 0;
    }
};

// Reads in the interpreter's order: the op's floats, its bytes, then note cells and their int,
// then the two ints, then the points of each curve taken, x before y.
ProgramAction read_action(StreamReader& in, uint8_t op_byte, uint8_t target) {
    OpDescription op = op_describe(op_byte);
    ProgramAction action;
    action.op_byte = op_byte;
    action.target = target;
    for (int i = 0; i < op.float_count; i++)
        action.floats[i] = in.take_float();
    for (int i = 0; i < op.byte_count; i++)
        action.bytes[i] = in.take_byte();
    // The cell count comes from the bytes just read, channels in bytes[0] and rows in bytes[1], so
    // those bytes must be read first; the tempo int follows the cells.
    if (op.extra & EXTRA_NOTE_CELLS) {
        action.cells.resize(program_cell_bytes(op_byte, action.bytes));
        for (uint8_t& cell_byte : action.cells)
            cell_byte = in.take_byte();
        action.ints[0] = in.take_int();
    }
    if (op.extra & EXTRA_TWO_INTS) {
        action.ints[0] = in.take_int();
        action.ints[1] = in.take_int();
    }
    for (int c : curves_taken(op)) {
        // The point count is the byte read above, so an op taking curves must list their count
        // bytes within its byte_count; e.g. bytes[1] = 3 reads six floats for curve_a.
        action.curves[c].resize(action.bytes[c + 1]);
        for (CurvePoint& point : action.curves[c]) {
            point.x = in.take_float();
            point.y = in.take_float();
        }
    }
    return action;
}

std::string number(long value) {
    return std::to_string(value);
}

// Why the action's values are not ones the text form can say, or "" when they are.
std::string action_fault(const ProgramAction& action) {
    // Target 0 is refused along with 20 and up: an action writes only slots 1..SLOT_COUNT-1.
    if (action.target < 1 || action.target >= SLOT_COUNT)
        return "its target " + number(action.target) + " is not a slot 1..19";
    // Parameters the op does not take in this action are skipped, so their values never cause a
    // fault.
    for (const OpParameter& p : op_text(action.op_byte).parameters) {
        if (!op_parameter_taken(action.op_byte, p)) continue;
        std::string name = p.name;
        if (p.place == ParameterPlace::float_param && !std::isfinite(action.floats[p.index]))
            return name + " is not a finite number";
        // Whole-number kinds are read from the int or the byte stream by their place and checked
        // against the parameter's low..high.
        if (p.kind == ParameterKind::integer || p.kind == ParameterKind::slot ||
            p.kind == ParameterKind::slot_or_none) {
            long value = p.place == ParameterPlace::int_param ? action.ints[p.index]
                                                              : action.bytes[p.index];
            if (value < p.low || value > p.high)
                return name + " is " + number(value) + ", outside " + number(p.low) + ".." +
                       number(p.high);
        }
    }
    // Curves an op does not take stay empty after read_action, so this loop sees only the points
    // read.
    for (const std::vector<CurvePoint>& curve : action.curves)
        for (CurvePoint point : curve)
            if (!std::isfinite(point.x) || !std::isfinite(point.y))
                return "a curve point is not finite";
    if (op_describe(action.op_byte).extra & EXTRA_NOTE_CELLS) {
        if (!program_cells_fit(action.bytes[0], action.bytes[1]))
            return "its note cells do not fit the note area";
        // Each cell is NOTE_CELL_BYTES wide: byte 0 note, 1 slot, 2 volume; the slot byte is read
        // signed, so a byte of 200 becomes -56 and is refused.
        for (size_t at = 0; at < action.cells.size(); at += NOTE_CELL_BYTES) {
            auto slot = static_cast<int8_t>(action.cells[at + 1]);
            if (slot < 0 || slot >= SLOT_COUNT)
                return "a note cell names slot " + number(slot) + ", not one of 0..19";
            if (action.cells[at + 3] != 0 || action.cells[at + 4] != 0)
                return "a note cell has bytes the sequencer does not read that are not 0";
        }
    }
    // A crop reads from ints[0] to ints[1]; equal values pass.
    if ((op_describe(action.op_byte).extra & EXTRA_TWO_INTS) && action.ints[0] > action.ints[1])
        return "its first sample " + number(action.ints[0]) + " lies after its last " +
               number(action.ints[1]);
    // An empty string is the only answer for an action without a fault.
    return "";
}

} // namespace

// E.g. 4 channels of 16 rows give 64 cells, times NOTE_CELL_BYTES.
int program_cell_bytes(uint8_t op_byte, const std::array<uint8_t, BPARAM_COUNT>& bytes) {
    if (!(op_describe(op_byte).extra & EXTRA_NOTE_CELLS)) return 0;
    return bytes[0] * bytes[1] * NOTE_CELL_BYTES;
}

bool program_cells_fit(int channels, int rows) {
    // One extra row is counted for the empty row after the last, so 2 channels of 9 rows need 10 *
    // 2 * NOTE_CELL_BYTES bytes.
    return (rows + 1) * channels * NOTE_CELL_BYTES <= NOTE_DATA_BYTES;
}

// Only the five streams are cleared and rewritten; each action's entries go in the order
// read_action takes them back.
void program_assemble(const std::vector<ProgramAction>& actions, ProgramData& data) {
    data.floats.clear();
    data.ints.clear();
    data.bytes.clear();
    data.ops.clear();
    data.targets.clear();
    for (const ProgramAction& action : actions) {
        OpDescription op = op_describe(action.op_byte);
        std::vector<int> curves = curves_taken(op);
        // A copy, so the point-count bytes written come from the curves' sizes, whatever the
        // action's own bytes hold.
        std::array<uint8_t, BPARAM_COUNT> bytes = action.bytes;
        for (int c : curves)
            bytes[c + 1] = static_cast<uint8_t>(action.curves[c].size());
        data.ops.push_back(action.op_byte);
        data.targets.push_back(action.target);
        data.floats.insert(data.floats.end(), action.floats.begin(),
                           action.floats.begin() + op.float_count);
        data.bytes.insert(data.bytes.end(), bytes.begin(), bytes.begin() + op.byte_count);
        if (op.extra & EXTRA_NOTE_CELLS) {
            data.bytes.insert(data.bytes.end(), action.cells.begin(), action.cells.end());
            data.ints.push_back(action.ints[0]);
        }
        if (op.extra & EXTRA_TWO_INTS) data.ints.insert(data.ints.end(), {action.ints[0], action.ints[1]});
        for (int c : curves) {
            for (CurvePoint point : action.curves[c]) {
                data.floats.push_back(point.x);
                data.floats.push_back(point.y);
            }
        }
    }
    // The padding after the last action, which program_actions requires bit for bit.
    data.floats.push_back(0.0f);
    data.bytes.insert(data.bytes.end(), {0, 0, 0});
    data.ints.push_back(0);
}

// On a false return, `actions` holds the actions read so far, the faulty one last.
bool program_actions(const ProgramData& data, std::vector<ProgramAction>& actions,
                     std::string& reason) {
    actions.clear();
    // Every action needs one op and one target, so the two streams must match entry for entry.
    if (data.targets.size() != data.ops.size()) {
        reason = "the op and target streams differ in length";
        return false;
    }
    // One reader for all actions: each action starts where the previous one stopped.
    StreamReader in{data};
    for (size_t a = 0; a < data.ops.size(); a++) {
        actions.push_back(read_action(in, data.ops[a], data.targets[a]));
        // A short stream is reported before the range checks, so the zeros read past an end are
        // never blamed on a parameter.
        std::string fault = in.short_stream ? "a stream ends inside it" : action_fault(actions.back());
        if (!fault.empty()) {
            reason = "action " + number(static_cast<long>(a)) + " (" + op_keyword(data.ops[a]) +
                     "): " + fault;
            return false;
        }
    }
    // The padding, bit for bit: a float 0 of either sign would read the same to the
    // interpreter, but only +0 reassembles to the same bytes.
    bool padded = in.floats + 1 == data.floats.size() && data.floats.back() == 0.0f &&
                  !std::signbit(data.floats.back()) && in.bytes + 3 == data.bytes.size() &&
                  data.bytes[in.bytes] == 0 && data.bytes[in.bytes + 1] == 0 &&
                  data.bytes[in.bytes + 2] == 0 && in.ints + 1 == data.ints.size() &&
                  data.ints.back() == 0;
    // Besides the values, the cursors must stop exactly one float, three bytes and one int short
    // of each stream's end, so no stream may hold unread entries.
    if (!padded) {
        reason = "the streams do not end with the padding after the last action (one float 0, "
                 "three bytes 0, one int 0)";
        return false;
    }
    return true;
}
