// A render program decoded whole before any action renders, so that its actions can render on
// several threads: what flows from action to action (stream cursors, parameters, slot lengths,
// the delay lines' write position, the last output value) is resolved here in action order,
// and each action gets a working record of its own and the list of earlier actions whose
// output it reads.
#pragma once

#include "synth/action_frame.h"
#include "synth/render_action.h"
#include "synth/render_program.h"

#include <vector>

struct PlannedAction {
    // none, clear or render; an action with no samples to render clears its target, as the
    // one-thread run leaves it.
    ActionEffect effect = ActionEffect::none;
    int target = 0;
    int32_t length = 0;            // of its output
    SlotSamples record;            // render: the memory `frame` lives in
    ActionFrame* frame = nullptr;  // render: decoded, with its delay position and view
    // render: where it renders, `output`, or when it renders in place (`in_place`), the buffer
    // its target holds, an earlier action's output; `output` then stays empty.
    double* out = nullptr;
    bool in_place = false;
    SlotSamples output;            // render: uncleared, until it enters the slot table
    std::vector<int> needs;        // the earlier actions it waits for
    bool uses_delay_lines = false; // render: its op reads and writes the delay lines
    // An op byte without an operation repeats the output value the run last left: the action
    // that left it (in `needs`), or -1 for the record's starting value.
    int out_from = -1;
    double last_out = 0.0; // render: the output value it leaves
    // Its own cost and that of the longest chain of actions that wait for it, in nanoseconds
    // by the op table's estimates: the threads take the longest chains first.
    double chain_cost = 0.0;
};

struct RenderPlan {
    std::vector<PlannedAction> actions;
    bool complete = false; // false when the system had no memory for every record and output
};

// Decodes every action as a run on `slots` would (slot 0 taken as empty): each render action's
// record holds its parameters, output length, starting delay position and its view of the
// slots, which points at the outputs of the actions before it and at `slots`' own buffers. An
// action waits for the earlier actions whose output it reads. Records and outputs are cut from
// a SlotStore; an action renders in place over an earlier action's output when its op allows it
// and every other reader of that output is among the actions it waits for.
RenderPlan render_plan_make(const RenderProgram& program, const RenderSlots& slots);
