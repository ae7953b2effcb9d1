// The mixer's per-frame loops: fetch and interpolate, constant gain two frames at a time, ramped
// gain, PCM conversion. Everything that varies per segment is decided before these loops run.
// These scalar loops are the reference: the vector kernels (mixer_kernels_*.cpp) perform the same
// operations per value in the same order.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "player/mixer.h"
#include "replay/sample_position.h"

// Sample values read straight from the buffer: the segment is known to lie inside it.
struct BufferFetch {
    const int16_t* data;
    int32_t at(uint32_t index) const { return data[index]; }
};

// Sample values read with a range check: outside the buffer a value reads as 0. Used only for
// the rare segment that touches a position outside the buffer (a ping-pong loop starting at
// frame 0 can mirror the position to just below it).
struct GuardedFetch {
    const int16_t* data;
    uint64_t size; // values in the buffer
    int32_t at(uint32_t index) const { return index < size ? data[index] : 0; }
};

// The linearly interpolated value at `p`. The frame after is counted in 32 bits, so that frame
// -1 is followed by frame 0.
template <class Fetch> inline double fetch_interpolated(const Fetch& fetch, SamplePosition p) {
    uint32_t index = position_whole(p);
    double s0 = fetch.at(index);
    double s1 = fetch.at(index + 1);
    return s0 + position_weight(p) * (s1 - s0);
}

// The value at `p` by the chosen interpolation. The cubic reads the frame before `p`'s and the
// two after it, counted in 32 bits as the linear interpolation counts them.
template <Interpolation I, class Fetch> inline double fetch_value(const Fetch& fetch, SamplePosition p) {
    if constexpr (I == Interpolation::linear) {
        return fetch_interpolated(fetch, p);
    } else if constexpr (I == Interpolation::none) {
        return fetch.at(position_whole(p));
    } else {
        // The Catmull-Rom cubic s0 + t * (c + t * (b + t * a)) with
        //   a = (3 * (s0 - s1) + after - before) / 2,
        //   b = (2 * before - 5 * s0 + 4 * s1 - after) / 2,
        //   c = (s1 - before) / 2.
        // Twice each coefficient is a whole number, found exactly in integers, and halving is
        // exact in binary: s0 + (t * (2c + t * (2b + t * 2a))) / 2 rounds to the same double as
        // the form above, in fewer operations.
        uint32_t index = position_whole(p);
        int32_t before = fetch.at(index - 1);
        int32_t s0 = fetch.at(index);
        int32_t s1 = fetch.at(index + 1);
        int32_t after = fetch.at(index + 2);
        double t = position_weight(p);
        double a2 = 3 * (s0 - s1) + after - before;
        double b2 = 2 * before - 5 * s0 + 4 * s1 - after;
        double c2 = s1 - before;
        return s0 + 0.5 * (t * (c2 + t * (b2 + t * a2)));
    }
}

// Adds `value` at the two gains to one stereo frame; each sum is rounded to single precision.
inline void add_frame(float* out, double value, double gain_left, double gain_right) {
    out[0] = static_cast<float>(out[0] + value * gain_left);
    out[1] = static_cast<float>(out[1] + value * gain_right);
}

// `frames` frames at constant gains, two at a time; an odd last frame uses the `odd_*` gains.
template <class Fetch, Interpolation I = Interpolation::linear>
SamplePosition mix_constant(const Fetch& fetch, SamplePosition p, uint64_t step, float* out,
                            uint32_t frames, double gain_left, double gain_right, double odd_left,
                            double odd_right) {
    for (uint32_t pairs = frames / 2; pairs != 0; --pairs) {
        add_frame(out, fetch_value<I>(fetch, p), gain_left, gain_right);
        p = position_advance(p, step);
        add_frame(out + 2, fetch_value<I>(fetch, p), gain_left, gain_right);
        p = position_advance(p, step);
        out += 4;
    }
    if (frames & 1) {
        add_frame(out, fetch_value<I>(fetch, p), odd_left, odd_right);
        p = position_advance(p, step);
    }
    return p;
}

// `frames` frames with gains that grow by the increments after each frame; the running gains
// are left in `gain_left` and `gain_right`.
template <class Fetch, Interpolation I = Interpolation::linear>
SamplePosition mix_ramped(const Fetch& fetch, SamplePosition p, uint64_t step, float* out,
                          uint32_t frames, double& gain_left, double& gain_right,
                          double increment_left, double increment_right) {
    double left = gain_left;
    double right = gain_right;
    for (uint32_t i = 0; i < frames; ++i) {
        add_frame(out, fetch_value<I>(fetch, p), left, right);
        left += increment_left;
        right += increment_right;
        p = position_advance(p, step);
        out += 2;
    }
    gain_left = left;
    gain_right = right;
    return p;
}

// A segment's positions without the frame-by-frame advance. The advance clears the lowest bit
// before adding the step, so from the second frame on that bit is the step's own and frame
// n >= 1 lies at (p & ~1) + n * (step & ~1) + (step & 1). The lowest bit is read by neither the
// whole frame nor the weight, so fetches may use (p & ~1) + n * (step & ~1) for every frame.
struct FramePositions {
    uint64_t first;   // frame 0's position, lowest bit cleared
    uint64_t stride;  // the step, lowest bit cleared
    uint64_t low_bit; // the step's lowest bit
};

inline FramePositions frame_positions(SamplePosition p, uint64_t step) {
    return {p.value & ~uint64_t{1}, step & ~uint64_t{1}, step & 1};
}

// Where frame n fetches from: its position up to the lowest bit.
inline SamplePosition frame_fetch_position(const FramePositions& f, uint32_t n) {
    return {f.first + n * f.stride};
}

// The position after `frames` >= 1 frames, exactly as that many position_advance calls leave it.
inline SamplePosition frame_position_after(const FramePositions& f, uint32_t frames) {
    return {f.first + frames * f.stride + f.low_bit};
}

// One mixed value as 16-bit PCM: rounded to the nearest integer (ties to even), clamped.
inline int16_t pcm16_of(float x) {
    // Far out of range (or not a number) goes to the limit before rounding.
    if (!(x > -40000.0f)) x = -40000.0f;
    if (x > 40000.0f) x = 40000.0f;
    long value = std::lrint(x);
    return static_cast<int16_t>(std::clamp(value, -32768L, 32767L));
}
