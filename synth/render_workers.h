// The threads of a render run, one or more: they render a plan's actions, each as soon as the
// actions it waits for are done, and the calling thread puts the results into the slot table in
// action order.
#pragma once

#include "synth/render_plan.h"

// Renders every action of `plan` on up to `threads` threads (the calling thread and more;
// fewer when no more can be started, the calling thread alone where std::thread does not run)
// and moves each result into `slots` in action order. `progress` (when not null) is told
// action N on the calling thread after action N - 1's result is in `slots` and before action
// N's is.
void render_workers_run(RenderPlan& plan, RenderSlots& slots, int threads,
                        RenderProgress progress, void* user);

// Whether this build can start threads: not a WebAssembly build without them.
bool render_threads_exist();
