// The render program interpreter: the run on one thread, action after action, and the choice
// between it and the run on several threads.
#include "synth/render_program.h"

#include "synth/action_frame.h"
#include "synth/precomputed_tables.h"
#include "synth/render_action.h"
#include "synth/render_memory.h"
#include "synth/render_plan.h"
#include "synth/render_workers.h"

#include <memory>
#include <utility>

namespace {

void slot_clear(RenderSlots& slots, int s) {
    slots.samples[s] = SlotSamples();
    slots.length[s] = 0;
}

// Empties slot s; its buffer, read no more, can be taken again.
void slot_release(RenderSlots& slots, int s, SlotStore& store) {
    slot_store_give_back(store, slots.samples[s], slots.length[s]);
    slot_clear(slots, s);
}

void run_action(const RenderProgram& program, RenderSlots& slots, ActionFrame& frame,
                SlotStore& store) {
    frame.slots = slot_view(slots);
    ActionEffect effect = action_decode(program, frame);
    action_reset(frame);
    if (effect == ActionEffect::none) return;
    if (effect == ActionEffect::clear) {
        slot_release(slots, frame.target, store);
        return;
    }
    if (action_renders_in_place(frame)) {
        action_render(frame, slots.samples[frame.target].get());
        slots.length[frame.target] = frame.out_length;
        return;
    }
    // An uncleared buffer; when there is no memory for it the target ends empty.
    SlotSamples out;
    if (frame.out_length > 0) {
        out = slot_store_take(store, frame.out_length);
        if (!out) {
            slot_release(slots, frame.target, store);
            return;
        }
    }
    action_render(frame, out.get());
    // The target keeps its previous content until here, so the loop could read it whole.
    slot_release(slots, frame.target, store);
    slots.samples[frame.target] = std::move(out);
    slots.length[frame.target] = frame.out_length;
}

} // namespace

void render_program_run(const RenderProgram& program, RenderSlots& slots, RenderProgress progress,
                        void* user, ActionFrame& frame) {
    frame.row = -1;
    frame.float_cursor = frame.byte_cursor = frame.int_cursor = 0;
    tables_fill_bands(frame);
    // Every run starts the position at 0, so a run renders the same bits whatever record it
    // is given.
    frame.synth.delay_pos = 0;
    slot_clear(slots, SCRATCH_SLOT);

    // The delay lines exist for the run only; they start clear, and every action clears those
    // the previous one wrote.
    DelayMemory delay_memory = delay_memory_make();
    delay_memory_lend(delay_memory, frame.synth);
    SlotStore store;
    for (frame.action = 0; frame.action < program.action_count; frame.action++) {
        if (progress) progress(frame.action, user);
        run_action(program, slots, frame, store);
    }
    delay_memory_return(delay_memory, frame.synth);
}

void render_program_run_threads(const RenderProgram& program, RenderSlots& slots, int threads,
                                RenderProgress progress, void* user) {
    if (threads > 1 && program.action_count > 1 && render_threads_exist()) {
        slot_clear(slots, SCRATCH_SLOT);
        RenderPlan plan = render_plan_make(program, slots);
        // Without memory for the whole plan, the one-thread run renders what it can.
        if (plan.complete) {
            render_workers_run(plan, slots, threads, progress, user);
            return;
        }
    }
    auto frame = std::make_unique<ActionFrame>(); // value-initialized: every member starts at 0
    render_program_run(program, slots, progress, user, *frame);
}

void render_program_run(const RenderProgram& program, RenderSlots& slots, RenderProgress progress,
                        void* user) {
    render_program_run_threads(program, slots, render_threads_useful(), progress, user);
}
