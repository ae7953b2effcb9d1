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

// Told the number of each action, in action order, on the thread that started the run; `user`
// is what the caller passed.
using RenderProgress = void (*)(int action, void* user);

// The most threads a run uses.
constexpr int RENDER_THREADS_MAX = 4;

// Runs every action, calling `progress` (when not null) once per action; the run itself prints
// nothing. Slot 0 is the scratch slot: it is emptied when the run starts, reads as empty to
// every action and ends empty. An action whose target lies outside 1..19 is decoded and
// otherwise skipped. When the system has no memory for the run, it throws std::bad_alloc before
// any action's result enters `slots` (never a run with less in it). The delay lines' write
// position starts at 0 with every run and then runs on from action to action.
// Each run keeps its state in its own working records, so runs on separate threads with
// separate slot tables do not meet.
//
// The run decodes the whole program first, then renders its actions on render_threads_useful()
// threads (render_plan.h, render_workers.h). An action renders as soon as the actions whose
// output it reads are done, perhaps before earlier ones; the results enter `slots` in action
// order, and `progress` is told action N after action N - 1's result is in `slots` and before
// action N's is. (A result that a later one replaces may be overwritten before it is replaced,
// once nothing reads it: its buffer is taken again. The samples are the run's when it
// returns.) Every thread count gives the same bits.
void render_program_run(const RenderProgram& program, RenderSlots& slots,
                        RenderProgress progress = nullptr, void* user = nullptr);

// The same on `threads` threads at most (the calling thread and threads - 1 more, up to
// RENDER_THREADS_MAX); on 1, the calling thread renders every action, as it does where no
// threads exist.
void render_program_run_threads(const RenderProgram& program, RenderSlots& slots, int threads,
                                RenderProgress progress = nullptr, void* user = nullptr);

// How many threads a run is worth here: 1 where std::thread does not run (a WebAssembly build
// without threads) or the machine has one core, else the cores up to RENDER_THREADS_MAX.
int render_threads_useful();

// The same run, decoding from a working record the caller provides and can inspect afterwards
// (for tests and benchmarks). The actions are decoded from a copy of `record` (members no
// action sets keep the caller's values; the stream cursors and the delay position start at
// 0), and the run leaves in `record` the record of its last render action as that action's
// rendering left it (parameters, the operations' state, the synthesizer state, no delay lines),
// with the action number and stream cursors where the decoding of the whole program ended;
// when no action renders, the decoding's own record. Every thread count leaves the same record.
void render_program_run_record(const RenderProgram& program, RenderSlots& slots,
                               ActionFrame& record, int threads = render_threads_useful());
