// A render program decoded whole before any action renders, on one thread or several: what
// flows from action to action (stream cursors, parameters, slot lengths, the delay lines' write
// position, the last output value) is resolved here in action order, and each action gets a
// working record of its own and the list of earlier actions whose output it reads.
#pragma once

#include "synth/action_frame.h"
#include "synth/record_pages.h"
#include "synth/render_action.h"
#include "synth/render_program.h"

#include <memory>
#include <vector>

struct PlannedAction {
    // none, clear or render; an action with no samples to render clears its target.
    ActionEffect effect = ActionEffect::none;
    int target = 0;
    int32_t length = 0; // of its output
    uint8_t op_byte = 0;
    // render: its decoded record (render_plan_record reads it) and its starting delay position
    RecordPages record = nullptr;
    int32_t delay_pos = 0;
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

// How far apart two actions of a plan may render: an action starts only once every action
// more than this many before it is done. Within it, the plan knows which actions an action
// waits for, directly or through others; beyond it, none is waited for that is not done.
constexpr int PLAN_WINDOW = 256;

struct RenderPlan {
    std::vector<PlannedAction> actions;
    RecordBook records; // where the actions' records are kept
    // Made from a caller's record: the decoding's record after the last action, and the record
    // of the last render action as its rendering left it, kept for the caller to look into.
    std::unique_ptr<ActionFrame> decoded;
    std::unique_ptr<ActionFrame> last_rendered;
    int last_render = -1; // the last render action, or -1 for none
};

// What a plan takes memory for: each render action's record and output, for a run that renders
// the plan; or the records alone, for a caller that renders into buffers of its own. A plan
// of records alone renders nothing in place, and its records' views show the lengths that the
// actions before them leave but not where their samples would be (null).
enum class PlanMemory : uint8_t { records_and_outputs, records };

// Decodes every action as a run on `slots` would (slot 0 taken as empty), in one record that
// starts as `start` when given (a copy: `start` is not changed) and value-initialized
// otherwise, with the stream cursors at 0, no row of notes and the crossover bands filled.
// Each render action's record is that record after the action's decoding, with its view of
// the slots, which points at the outputs of the actions before it and at `slots`' own buffers.
// An action waits for the earlier actions whose output it reads. Outputs are cut from a
// SlotStore; an action renders in place over an earlier action's output when its op allows it
// and every other reader of that output is done before it starts. Throws std::bad_alloc when
// the system has no memory for the plan: a plan never renders less than its program says.
RenderPlan render_plan_make(const RenderProgram& program, const RenderSlots& slots,
                            const ActionFrame* start = nullptr,
                            PlanMemory memory = PlanMemory::records_and_outputs);

// Render action k's record as decoded, with its starting delay position, into `into`.
void render_plan_record(const RenderPlan& plan, int k, ActionFrame& into);
