// The voice's playing position as one unsigned 32.32 number of sample frames.
#pragma once

#include <cstdint>

#include "replay/voice.h"

struct SamplePosition {
    uint64_t value; // whole frames in the upper 32 bits, 2^-32 frame units in the lower
};

constexpr uint64_t FRAME_UNITS = uint64_t{1} << 32;

inline SamplePosition position_of_frame(uint32_t frame) {
    return {frame * FRAME_UNITS};
}
inline uint32_t position_whole(SamplePosition p) {
    return static_cast<uint32_t>(p.value >> 32);
}
inline uint32_t position_fraction(SamplePosition p) {
    return static_cast<uint32_t>(p.value);
}

// The interpolation weight: the fraction's upper 31 bits as a number in [0, 1).
inline double position_weight(SamplePosition p) {
    return static_cast<double>(position_fraction(p) >> 1) * 0x1p-31;
}

// One frame's advance: the fraction's lowest bit is dropped before the step is added, and the
// step is already negated (two's complement) for a voice moving backward.
inline SamplePosition position_advance(SamplePosition p, uint64_t step) {
    return {(p.value & ~uint64_t{1}) + step};
}

inline SamplePosition voice_position(const Voice& v) {
    return {(uint64_t{v.position} << 32) | v.position_frac};
}

inline void voice_store_position(Voice& v, SamplePosition p) {
    v.position = position_whole(p);
    v.position_frac = position_fraction(p);
}

// The advance per output frame, signed by the voice's direction.
inline uint64_t voice_step(const Voice& v) {
    uint64_t step = (uint64_t{v.step} << 32) | v.step_frac;
    return v.direction == DIRECTION_BACKWARD ? ~step + 1 : step;
}
