// One render action in steps: decoded from the program's streams into a working record, then
// rendered into a buffer. A run decodes every action first (render_plan.h), each into a record
// of its own, then renders them on one thread or several (render_workers.h).
#pragma once

#include "synth/render_program.h"
#include "synth/render_slots.h"

#include <cstdint>

struct ActionFrame;

// What a decoded action does to its target.
enum class ActionEffect : uint8_t {
    none,   // its target lies outside 1..19: the action is decoded and otherwise skipped
    clear,  // the target ends empty (the delete op)
    render, // out_length samples replace the target
};

// Decodes action `frame.action` from the streams at the record's cursors: op byte, target and
// parameters (entries beyond the action's counts keep the record's values), the output length
// from the parameters and the lengths in `frame.slots`, and, for a target in the table, the
// op's decode step.
ActionEffect action_decode(const RenderProgram& program, ActionFrame& frame);

// The output length a decoded action's op and parameters ask for, in samples, before it is
// truncated and cut to MAX_SLOT_LENGTH (any value, NaN and infinities too).
double action_length_wanted(const ActionFrame& frame);

// Clears what every action starts without: the synthesizer state (the delay lines written
// since the last reset, filter histories, walks, phases, the generator; not delay_pos) and
// what the operations carry from sample to sample.
void action_reset(ActionFrame& frame);

// Renders a decoded, reset action: its prepare step, then its per-sample loop, which writes
// out_length samples to `out` and moves delay_pos on by as many. The record's delay lines must
// be lent to it (delay_memory_lend). `out` may be the target's own buffer when
// action_renders_in_place says so.
void action_render(ActionFrame& frame, double* out);

// Whether a decoded action can render over its target's samples: its op reads no slot but
// through the input flag, and the target's buffer holds the whole output.
bool action_renders_in_place(const ActionFrame& frame);

// The slots whose samples a decoded action reads: its target when its op byte has the input
// flag or its op reads the target, and the sources its op names.
SlotSet action_reads(const ActionFrame& frame);
