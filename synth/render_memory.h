// Memory for a render run, taken from the system in blocks. On Linux a block of 2 MB or more
// lies in 2 MB pages where the system offers them: a run touches some 20 MB that no one has
// touched before, and on some machines each fresh 4 KB page costs a fault of tens of
// microseconds, more than the rendering of its samples.
#pragma once

#include "synth/generators/synth_state.h"
#include "synth/render_slots.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A zero-filled block of `bytes` bytes (at least 1), aligned to 64 bytes, returned to the
// system when its last share goes; null when the system has no memory for it.
std::shared_ptr<void> memory_block_make(size_t bytes);

// A buffer no longer read, kept to be taken again: memory the run has already touched costs no
// page faults and adds nothing to its peak. It may be written once the actions in
// `free_after` are done.
struct SpareBuffer {
    double* samples = nullptr;
    size_t doubles = 0;
    std::shared_ptr<void> block;
    std::vector<int> free_after;
};

// Where a run's output buffers come from: on Linux they are cut one after another from blocks
// of at least 4 MB, each holding a share of its block, which goes back to the system once
// everything cut from it is gone, and buffers given back are taken again before new ones are
// cut; elsewhere each is its own new[].
struct SlotStore {
    std::shared_ptr<void> block;
    size_t used = 0; // bytes of the block cut
    size_t size = 0;
    std::vector<SpareBuffer> spare;
};
// Whether given-back buffers are taken again: where buffers are cut from shared blocks (Linux,
// not under AddressSanitizer, which watches each buffer as an allocation of its own).
bool slot_store_reuses();
// Which spare buffers a caller may take.
using SpareChoice = std::function<bool(const SpareBuffer&)>;
// An uncleared buffer of `length` samples (length > 0): the smallest spare buffer that holds it
// and that `usable` allows, or else new memory; null when there is no memory for it.
SlotSamples slot_store_take(SlotStore& store, int32_t length, const SpareChoice& usable);
// Offers a buffer of `length` samples taken from a store, that nothing reads once the actions
// in `free_after` are done, to be taken again (buffers of other kinds are left alone).
void slot_store_give_back(SlotStore& store, const SlotSamples& samples, int32_t length,
                          std::vector<int> free_after);

// Output buffers start on 64-byte lines: a length rounded up to a whole number of them.
constexpr size_t LINE_DOUBLES = 8;
inline size_t line_rounded(int32_t length) {
    return (static_cast<size_t>(length) + LINE_DOUBLES - 1) / LINE_DOUBLES * LINE_DOUBLES;
}

// A run's delay lines (DELAY_LINE_COUNT lines of DELAY_LINE_LENGTH samples), clear when made;
// one set per run, lent to one action at a time. The block is taken from the system untouched, so
// the lines no action uses cost neither time nor memory.
struct DelayMemory {
    std::shared_ptr<void> block;
    double* lines = nullptr;
    bool written[DELAY_LINE_COUNT] = {}; // by the last action that used the memory
};
// Throws std::bad_alloc when the system has no memory for the lines.
DelayMemory delay_memory_make();
// Lends the memory to an action's record (with the lines the previous action left written),
// and takes it back with what this action wrote; the record then points to none of it.
void delay_memory_lend(DelayMemory& memory, SynthState& state);
void delay_memory_return(DelayMemory& memory, SynthState& state);
