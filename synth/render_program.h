// The render program interpreter: decodes each render action from the program's streams, sizes
// its output, runs its per-sample operation and replaces its target slot.
#pragma once

#include "synth/render_slots.h"

#include <cstdint>

struct ActionFrame;

// An action count and five parallel streams, each read from its start by its own cursor. A
// stream read past its stated size yields zeros, so a short stream cannot be over-read.
struct RenderProgram {
    int32_t action_count;
    const float* floats;
    int32_t float_count;
    const int32_t* ints;
    int32_t int_count;
    const uint8_t* bytes;
    int32_t byte_count;
    const uint8_t* ops;     // action_count op bytes
    const uint8_t* targets; // action_count target slots, 1..19
};

// Told the number of each action before the action runs; `user` is what the caller passed.
using RenderProgress = void (*)(int action, void* user);

// Runs every action in order, calling `progress` (when not null) before each; the run itself
// prints nothing. Slot 0 is the scratch slot and ends empty. An action whose target lies
// outside 1..19 is decoded and otherwise skipped. The delay lines' write position starts at 0
// with every run and then runs on from action to action. Each run keeps its state in its own
// working record, so runs on separate threads with separate slot tables do not meet.
void render_program_run(const RenderProgram& program, RenderSlots& slots,
                        RenderProgress progress = nullptr, void* user = nullptr);

// The same, in a working record the caller provides and can inspect afterwards (stream cursors,
// parameters, the operations' state and the synthesizer state). Members no action has set yet
// keep the caller's values.
void render_program_run(const RenderProgram& program, RenderSlots& slots, RenderProgress progress,
                        void* user, ActionFrame& frame);
