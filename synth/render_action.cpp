// A render action's steps: stream decoding, length rules, the reset and the per-sample loop.
#include "synth/render_action.h"

#include "synth/action_frame.h"
#include "synth/generators/delay_lines.h"
#include "synth/generators/note_sequencer.h"
#include "synth/generators/oscillators.h"
#include "synth/generators/synth_state.h"
#include "synth/op_table.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The cursor moves on even past the stream's end, where every read gives 0, so a short stream
// yields zeros rather than failing.
float take_float(const RenderProgram& program, ActionFrame& frame) {
    int i = frame.float_cursor++;
    return i < program.float_count ? program.floats[i] : 0.0f;
}

uint8_t take_byte(const RenderProgram& program, ActionFrame& frame) {
    int i = frame.byte_cursor++;
    return i < program.byte_count ? program.bytes[i] : 0;
}

int32_t take_int(const RenderProgram& program, ActionFrame& frame) {
    int i = frame.int_cursor++;
    return i < program.int_count ? program.ints[i] : 0;
}

// A curve of `points` points takes 2 * points floats: x, then y, for each point; the entries
// beyond keep their old values.
void take_curve(const RenderProgram& program, ActionFrame& frame, BreakpointTable& curve,
                int points) {
    for (int i = 0; i < points; i++) {
        curve.x[i] = take_float(program, frame);
        curve.y[i] = take_float(program, frame);
    }
}

// Op 0x07's note cells and tempo: the cells are copied into the zero-filled note area (cells
// beyond its 8000 bytes are consumed but dropped), and the row length follows from the tempo.
void take_note_data(const RenderProgram& program, ActionFrame& frame) {
    std::fill(std::begin(frame.note_data), std::end(frame.note_data), 0);
    int channels = frame.bparam[0];
    int rows = frame.bparam[1];
    // The byte count of the cells; each one is read from the stream even when it falls beyond the
    // note area, so the byte cursor stays in step.
    int count = channels * rows * NOTE_CELL_BYTES;
    for (int i = 0; i < count; i++) {
        uint8_t cell_byte = take_byte(program, frame);
        if (i < NOTE_DATA_BYTES) frame.note_data[i] = static_cast<int8_t>(cell_byte);
    }
    frame.iparam[0] = take_int(program, frame);
    frame.row = -1;
    std::fill(std::begin(frame.chan_active), std::end(frame.chan_active), 0);
    int speed = frame.bparam[2];
    double tempo = frame.iparam[0];
    // 2646000 is 44100 * 60. With speed 6 and tempo 125 a row is 6 * 2646000 / 3000 = 5292
    // samples; a tempo of 0 gives an infinite or undefined row length, which truncated_length
    // turns into an empty slot.
    frame.samples_per_row = (speed * 2646000.0) / (tempo * 24.0);
}

// The streams are read in this order: floats, bytes, then the extras. The curves come C, B, A,
// each with its point count from the byte already read (bparam[3], [2], [1]), so reordering these
// calls shifts every later value.
void take_parameters(const RenderProgram& program, ActionFrame& frame, const OpDescription& op) {
    for (int i = 0; i < op.float_count; i++)
        frame.fparam[i] = take_float(program, frame);
    for (int i = 0; i < op.byte_count; i++)
        frame.bparam[i] = take_byte(program, frame);
    if (op.extra & EXTRA_NOTE_CELLS) take_note_data(program, frame);
    if (op.extra & EXTRA_TWO_INTS) {
        frame.iparam[0] = take_int(program, frame);
        frame.iparam[1] = take_int(program, frame);
    }
    if (op.extra & EXTRA_CURVE_C) take_curve(program, frame, frame.curve_c, frame.bparam[3]);
    if (op.extra & EXTRA_CURVE_B) take_curve(program, frame, frame.curve_b, frame.bparam[2]);
    if (op.extra & EXTRA_CURVE_A) take_curve(program, frame, frame.curve_a, frame.bparam[1]);
}

// A length computed in double precision, truncated toward zero. A negative, undefined or
// infinite length (a tempo of 0, say) gives an empty slot; a finite one beyond
// MAX_SLOT_LENGTH is cut to it.
int32_t truncated_length(double length) {
    // The negated comparison also catches NaN, which fails every comparison.
    if (!(length > 0) || std::isinf(length)) return 0;
    // Checked in double before the cast, so the conversion to int32_t is never asked to hold a
    // value out of its range.
    if (length >= MAX_SLOT_LENGTH) return MAX_SLOT_LENGTH;
    return static_cast<int32_t>(length);
}

double wanted_length(const ActionFrame& frame, LengthRule rule) {
    const SlotView& slots = frame.slots;
    switch (rule) {
    case LengthRule::seconds:
        // Seconds at 44100 samples each: 0.5 gives 22050.
        return frame.fparam[0] * 44100.0;
    case LengthRule::rows:
        return frame.bparam[1] * frame.samples_per_row;
    case LengthRule::source:
        return slot_length(slots, frame.bparam[0]);
    case LengthRule::longest: {
        int32_t longest = 0;
        // Every nonzero byte parameter counts as a source; 0 names none.
        for (int source : frame.bparam) {
            if (source != 0) longest = std::max(longest, slot_length(slots, source));
        }
        return longest;
    }
    case LengthRule::range:
        // Inclusive, in double so the subtraction cannot overflow: 100 to 199 gives 100.
        return static_cast<double>(frame.iparam[1]) - frame.iparam[0] + 1.0;
    case LengthRule::target:
        return target_length(frame);
    case LengthRule::none:
        return 0;
    }
    return 0;
}

// Slot 0 and numbers outside the table add no bit.
SlotSet slot_bit(int s) {
    return s > 0 && s < SLOT_COUNT ? SlotSet{1} << s : 0;
}

} // namespace

// Parameters are consumed and the length computed before the target is checked, so a skipped or
// clearing action still moves the cursors past its data and the next action reads its own.
ActionEffect action_decode(const RenderProgram& program, ActionFrame& frame) {
    OpDescription op = op_describe(program.ops[frame.action]);
    frame.op_byte = op.op_byte;
    frame.target = program.targets[frame.action];
    take_parameters(program, frame, op);
    frame.out_length = truncated_length(wanted_length(frame, op.length_rule));
    if (frame.target < 1 || frame.target >= SLOT_COUNT) return ActionEffect::none;
    if (op.length_rule == LengthRule::none) return ActionEffect::clear;
    if (op.decode) op.decode(frame);
    return ActionEffect::render;
}

void action_reset(ActionFrame& frame) {
    synth_state_reset(frame.synth);
    frame.resonator = {};
    frame.band_compressor = {};
    frame.normalizer = {};
}

// The pitch is computed once from bparam[0]. Sample n reads input[n] before out[n] is written,
// which is what lets `out` be the target's buffer. An op without an operation leaves frame.out as
// it was and so repeats it; input beyond the target's length reads as 0.
void action_render(ActionFrame& frame, double* out) {
    OpDescription op = op_describe(frame.op_byte);
    if (op.prepare) op.prepare(frame);
    const double* input = target_samples(frame);
    int32_t input_count = std::min(frame.out_length, target_length(frame));
    bool takes_input = op.op_byte & OP_INPUT_FLAG;
    bool follows_pitch = op.op_byte & OP_PITCH_FLAG;
    double pitch_hz = synth_note_to_hz(frame.bparam[0]);
    for (int n = 0; n < frame.out_length; n++) {
        frame.sample_index = n;
        if (takes_input) frame.input = n < input_count ? input[n] : 0.0;
        if (op.operation) op.operation(frame);
        if (follows_pitch) synth_phase_step(frame.synth, 0, pitch_hz);
        synth_delay_advance(frame.synth);
        if (op.after_sample) op.after_sample(frame);
        out[n] = frame.out;
    }
}

double action_length_wanted(const ActionFrame& frame) {
    return wanted_length(frame, op_describe(frame.op_byte).length_rule);
}

bool action_renders_in_place(const ActionFrame& frame) {
    // A null target buffer or an output longer than the target rules out rendering in place.
    return op_renders_in_place(op_describe(frame.op_byte)) && target_samples(frame) != nullptr &&
           frame.out_length > 0 && frame.out_length <= target_length(frame);
}

SlotSet action_reads(const ActionFrame& frame) {
    OpDescription op = op_describe(frame.op_byte);
    SlotSet reads = 0;
    if ((op.op_byte & OP_INPUT_FLAG) || (op.reads & READS_TARGET)) reads |= slot_bit(frame.target);
    if (op.reads & READS_FIRST_SOURCE) reads |= slot_bit(frame.bparam[0]);
    if (op.reads & READS_SOURCES) {
        for (int source : frame.bparam)
            reads |= slot_bit(source);
    }
    if (op.reads & READS_NOTE_SLOTS) reads |= sequencer_sources(frame);
    return reads;
}
