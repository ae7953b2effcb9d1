// Rendering a program again after an edit: every action's result of the last run is kept, and
// an action renders anew only when what it starts from differs from last time (its decoded
// record, its delay position, the output value it repeats) or a slot it reads holds another
// result. The edited actions and every later one that reads a changed slot, transitively, are
// rendered; the others hand on their kept output. The slots equal a full run's, bit for bit.
#pragma once

#include "synth/render_memory.h"
#include "synth/render_program.h"
#include "synth/render_slots.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// What one action left in the last run: its starting record (the decoded record as bytes, less
// what its rendering does not read), the results it read, and its own result.
struct KeptAction {
    std::vector<unsigned char> start;
    uint64_t start_hash = 0;
    std::vector<uint64_t> read_results; // one per slot it reads, in slot order: ids, 0 empty
    double repeated_out = 0.0;          // the output value it starts from, for ops without one
    uint64_t result = 0;                // id of its output; 0: it left its target empty
    std::shared_ptr<double> output;
    int32_t length = 0;
    double last_out = 0.0; // the output value its rendering left
};

// The results of the last run, by action number, and the delay lines that runs lend their
// actions. A memo serves one caller at a time.
struct RenderMemo {
    std::vector<KeptAction> actions;
    uint64_t next_result = 1;
    std::array<uint64_t, SLOT_COUNT> slot_results{}; // what each slot held after the last run
    SlotSet changed = 0;                             // the slots whose result the last run changed
    DelayMemory delay_memory; // made by the first action that uses delay lines
};

// Runs `program` on one thread into `slots` (which it replaces whole, starting from empty),
// reusing the memo's kept results where an action starts as it did, and keeps this run's
// results in the memo. `progress` is told the number of each action rendered anew, in order.
// Returns how many rendered. Throws std::bad_alloc when out of memory (the memo is then
// emptied, and the next run renders everything).
int render_program_again(const RenderProgram& program, RenderMemo& memo, RenderSlots& slots,
                         RenderProgress progress = nullptr, void* user = nullptr);
