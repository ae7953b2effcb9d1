// The slot table of the render program: 20 buffers of double samples at 44100 Hz, and the view
// of it that one render action reads.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

constexpr int SLOT_COUNT = 20;
// Slot 0 is never a target: a run empties it when it starts, and it reads as empty to every
// action (each action renders into a buffer of its own, which then replaces its target).
constexpr int SCRATCH_SLOT = 0;
// The longest buffer an action renders: 2^24 samples, over six minutes at 44100 Hz.
constexpr int32_t MAX_SLOT_LENGTH = 1 << 24;

// A set of slots: slot s is bit s.
using SlotSet = uint32_t;

// Whose memory a slot's samples are: their own, from new[] (std::make_unique<double[]> gives
// such), or a share of a render run's memory block, which goes back to the system with its
// last share.
struct SlotMemory {
    std::shared_ptr<void> block;
    SlotMemory() = default;
    SlotMemory(std::default_delete<double[]>) {}
    explicit SlotMemory(std::shared_ptr<void> shared) : block(std::move(shared)) {}
    void operator()(double* samples) const {
        if (!block) delete[] samples;
    }
};
using SlotSamples = std::unique_ptr<double[], SlotMemory>;

// Two parallel arrays: slot s holds length[s] samples at samples[s] (null when empty).
struct RenderSlots {
    std::array<SlotSamples, SLOT_COUNT> samples;
    std::array<int32_t, SLOT_COUNT> length{};
};

// The slot table as one action finds it: each slot's samples and length before the action
// (slot 0 empty). The buffers belong to the run; the view only points at them.
struct SlotView {
    std::array<const double*, SLOT_COUNT> samples{};
    std::array<int32_t, SLOT_COUNT> length{};
};

// The samples of slot s, or null for an empty slot or a number outside the table.
inline const double* slot_samples(const RenderSlots& slots, int s) {
    return s >= 0 && s < SLOT_COUNT ? slots.samples[s].get() : nullptr;
}
// The length of slot s; 0 for an empty slot or a number outside the table.
inline int32_t slot_length(const RenderSlots& slots, int s) {
    return s >= 0 && s < SLOT_COUNT ? slots.length[s] : 0;
}
inline const double* slot_samples(const SlotView& slots, int s) {
    return s >= 0 && s < SLOT_COUNT ? slots.samples[s] : nullptr;
}
inline int32_t slot_length(const SlotView& slots, int s) {
    return s >= 0 && s < SLOT_COUNT ? slots.length[s] : 0;
}

// The view of a whole table, slot 0 left empty.
inline SlotView slot_view(const RenderSlots& slots) {
    SlotView view;
    for (int s = 1; s < SLOT_COUNT; s++) {
        view.samples[s] = slots.samples[s].get();
        view.length[s] = slots.length[s];
    }
    return view;
}
