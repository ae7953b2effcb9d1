// The render program interpreter: stream decoding, length rules and the per-sample loop.
#include "synth/render_program.h"

#include "synth/action_frame.h"
#include "synth/generators/delay_lines.h"
#include "synth/generators/oscillators.h"
#include "synth/generators/synth_state.h"
#include "synth/op_table.h"
#include "synth/precomputed_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>

namespace {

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
    frame.samples_per_row = (speed * 2646000.0) / (tempo * 24.0);
}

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
    if (!(length > 0) || std::isinf(length)) return 0;
    if (length >= MAX_SLOT_LENGTH) return MAX_SLOT_LENGTH;
    return static_cast<int32_t>(length);
}

int32_t output_length(const ActionFrame& frame, LengthRule rule) {
    const RenderSlots& slots = *frame.slots;
    switch (rule) {
    case LengthRule::seconds:
        return truncated_length(frame.fparam[0] * 44100.0);
    case LengthRule::rows:
        return truncated_length(frame.bparam[1] * frame.samples_per_row);
    case LengthRule::source:
        return slot_length(slots, frame.bparam[0]);
    case LengthRule::longest: {
        int32_t longest = 0;
        for (int source : frame.bparam) {
            if (source != 0) longest = std::max(longest, slot_length(slots, source));
        }
        return longest;
    }
    case LengthRule::range:
        return truncated_length(static_cast<double>(frame.iparam[1]) - frame.iparam[0] + 1.0);
    case LengthRule::target:
        return target_length(frame);
    case LengthRule::none:
        return 0;
    }
    return 0;
}

void slot_clear(RenderSlots& slots, int s) {
    slots.samples[s].reset();
    slots.length[s] = 0;
}

// A fresh, uncleared buffer for slot s; on allocation failure the slot stays empty.
bool slot_allocate(RenderSlots& slots, int s, int32_t length) {
    slot_clear(slots, s);
    if (length == 0) return true;
    double* buffer = new (std::nothrow) double[length];
    if (!buffer) return false;
    slots.samples[s].reset(buffer);
    slots.length[s] = length;
    return true;
}

void run_samples(ActionFrame& frame, const OpDescription& op, double* scratch) {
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
        scratch[n] = frame.out;
    }
}

void run_action(const RenderProgram& program, RenderSlots& slots, ActionFrame& frame) {
    OpDescription op = op_describe(program.ops[frame.action]);
    frame.op_byte = op.op_byte;
    frame.target = program.targets[frame.action];
    take_parameters(program, frame, op);

    synth_state_reset(frame.synth);
    frame.resonator = {};
    frame.band_compressor = {};
    frame.normalizer = {};
    frame.out_length = output_length(frame, op.length_rule);
    if (frame.target < 1 || frame.target >= SLOT_COUNT) return;
    if (op.length_rule == LengthRule::none) {
        slot_clear(slots, frame.target);
        return;
    }
    if (op.prepare) op.prepare(frame);

    if (!slot_allocate(slots, SCRATCH_SLOT, frame.out_length)) {
        slot_clear(slots, frame.target);
        return;
    }
    run_samples(frame, op, slots.samples[SCRATCH_SLOT].get());
    // The target keeps its previous content until here, so the loop could read it whole; the
    // finished scratch buffer then becomes the target's.
    slots.samples[frame.target] = std::move(slots.samples[SCRATCH_SLOT]);
    slots.length[frame.target] = slots.length[SCRATCH_SLOT];
    slot_clear(slots, SCRATCH_SLOT);
}

} // namespace

void render_program_run(const RenderProgram& program, RenderSlots& slots, RenderProgress progress,
                        void* user, ActionFrame& frame) {
    frame.row = -1;
    frame.float_cursor = frame.byte_cursor = frame.int_cursor = 0;
    frame.slots = &slots;
    tables_fill_bands(frame);
    // Every run starts the position at 0, so a run renders the same bits whatever record it
    // is given.
    frame.synth.delay_pos = 0;

    // The delay lines exist for the run only; they start clear, and every action clears those
    // the previous one wrote. calloc hands out clear memory without writing it, so the lines
    // that no action uses cost neither time nor memory.
    std::unique_ptr<double, decltype(&std::free)> delay_memory(
        static_cast<double*>(std::calloc(DELAY_LINE_COUNT * DELAY_LINE_LENGTH, sizeof(double))),
        &std::free);
    if (!delay_memory) throw std::bad_alloc();
    for (int line = 0; line < DELAY_LINE_COUNT; line++) {
        frame.synth.delay_lines[line] = delay_memory.get() + line * DELAY_LINE_LENGTH;
        frame.synth.delay_line_written[line] = false;
    }

    for (frame.action = 0; frame.action < program.action_count; frame.action++) {
        if (progress) progress(frame.action, user);
        run_action(program, slots, frame);
    }

    slot_clear(slots, SCRATCH_SLOT);
    std::fill(std::begin(frame.synth.delay_lines), std::end(frame.synth.delay_lines), nullptr);
}

void render_program_run(const RenderProgram& program, RenderSlots& slots, RenderProgress progress,
                        void* user) {
    auto frame = std::make_unique<ActionFrame>(); // value-initialized: every member starts at 0
    render_program_run(program, slots, progress, user, *frame);
}
