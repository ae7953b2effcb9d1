// The slot table of the render program: 20 buffers of double samples at 44100 Hz.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

constexpr int SLOT_COUNT = 20;
constexpr int SCRATCH_SLOT = 0; // every action renders here first, then replaces its target
// The longest buffer an action renders: 2^24 samples, over six minutes at 44100 Hz.
constexpr int32_t MAX_SLOT_LENGTH = 1 << 24;

// Two parallel arrays: slot s holds length[s] samples at samples[s] (null when empty).
struct RenderSlots {
    std::array<std::unique_ptr<double[]>, SLOT_COUNT> samples;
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
