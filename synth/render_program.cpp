// The render program interpreter's run: the whole program decoded into a plan, whose actions
// then render on the calling thread and as many more as the run is given.
#include "synth/render_program.h"

#include "synth/action_frame.h"
#include "synth/render_plan.h"
#include "synth/render_workers.h"

namespace {

// The record a run from a caller's record leaves in it: the last render action's, at the
// position where the decoding ended.
void leave_record(const RenderPlan& plan, ActionFrame& record) {
    const ActionFrame& decoded = *plan.decoded;
    if (!plan.last_rendered) {
        record = decoded;
        return;
    }
    record = *plan.last_rendered;
    record.action = decoded.action;
    record.float_cursor = decoded.float_cursor;
    record.byte_cursor = decoded.byte_cursor;
    record.int_cursor = decoded.int_cursor;
}

void run(const RenderProgram& program, RenderSlots& slots, int threads, RenderProgress progress,
         void* user, ActionFrame* record) {
    slots.samples[SCRATCH_SLOT] = SlotSamples();
    slots.length[SCRATCH_SLOT] = 0;
    RenderPlan plan = render_plan_make(program, slots, record);
    render_workers_run(plan, slots, threads, progress, user);
    if (record) leave_record(plan, *record);
}

} // namespace

void render_program_run_threads(const RenderProgram& program, RenderSlots& slots, int threads,
                                RenderProgress progress, void* user) {
    run(program, slots, threads, progress, user, nullptr);
}

void render_program_run(const RenderProgram& program, RenderSlots& slots, RenderProgress progress,
                        void* user) {
    run(program, slots, render_threads_useful(), progress, user, nullptr);
}

void render_program_run_record(const RenderProgram& program, RenderSlots& slots,
                               ActionFrame& record, int threads) {
    run(program, slots, threads, nullptr, nullptr, &record);
}
