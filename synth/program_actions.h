// A render program as a list of actions, each with its own parameters, curves and note cells;
// assembled into the five streams, and read back from them.
#pragma once

#include "synth/action_frame.h"
#include "synth/program_data.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct CurvePoint {
    float x, y;
    bool operator==(const CurvePoint&) const = default;
};

constexpr int CURVES_PER_ACTION = 3; // curve_a, curve_b, curve_c
constexpr int CURVE_POINTS_MAX = 255; // a byte counts them

struct ProgramAction {
    uint8_t op_byte = 0;
    uint8_t target = 0;
    // The first float count and byte count of the op (op_describe) are its parameters; the
    // bytes that count a curve's points are set by the assembler from the curve.
    std::array<float, FPARAM_COUNT> floats{};
    std::array<uint8_t, BPARAM_COUNT> bytes{};
    std::array<int32_t, IPARAM_COUNT> ints{}; // the note sequencer's tempo; crop's first, last
    std::array<std::vector<CurvePoint>, CURVES_PER_ACTION> curves; // a, b, c
    std::vector<uint8_t> cells; // note sequencer: channels * rows cells of NOTE_CELL_BYTES
};

// The streams of the actions, each padded at its end as the interpreter's programs are; the
// instrument map and slot names are left as they are.
void program_assemble(const std::vector<ProgramAction>& actions, ProgramData& data);

// The actions of the streams, read as the interpreter reads them. False, with the reason, when
// the streams are not ones program_assemble gives for values the text form can say: a stream
// that ends inside an action, anything but the padding after the last action, a target outside
// 1..19, a parameter outside its range (a slot, a count, a non-finite float), a note cell with
// a slot outside 0..19 or a byte the sequencer does not read that is not 0, note cells beyond
// the sequencer's note area, a crop whose first sample lies after its last.
bool program_actions(const ProgramData& data, std::vector<ProgramAction>& actions,
                     std::string& reason);

// How many note-cell bytes the op's action takes: channels * rows * NOTE_CELL_BYTES for the
// note sequencer, 0 for any other op.
int program_cell_bytes(uint8_t op_byte, const std::array<uint8_t, BPARAM_COUNT>& bytes);

// Whether the sequencer's cells, and the empty row after its last, fit its note area.
bool program_cells_fit(int channels, int rows);
