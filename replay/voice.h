// One voice of the software mixer: a sample played at a 32.32 step with two ramped gains. The
// replay sets voices up; the mixer plays them at the output rate.
#pragma once

#include <cstdint>

struct Sample;

// The default output rate, and the range a player may choose: every voice step and every tick
// length is counted in frames of the playback's rate (Replay::mix_rate).
constexpr int32_t MIX_RATE = 44100;
constexpr int32_t MIN_MIX_RATE = 8000;
constexpr int32_t MAX_MIX_RATE = 192000;
// Frames over which a change of gain is spread, so that it does not click (the same count at
// every rate: 2.9 ms at 44100 Hz).
constexpr int32_t RAMP_FRAMES = 128;

constexpr int VOICE_COUNT = 256;
constexpr int MIXED_VOICE_COUNT = 64;
constexpr int PARTNER_DISTANCE = 32;

constexpr int32_t DIRECTION_FORWARD = 1;
constexpr int32_t DIRECTION_BACKWARD = 2;

struct Voice {
    int32_t index;
    int32_t mix_volume;
    int32_t mix_pan;
    int32_t start_offset;
    const Sample* sample; // null: idle
    int32_t target_left;  // gain target of output channel 0, gain = value / 255
    int32_t target_right; // gain target of output channel 1
    uint32_t position;
    uint32_t position_frac;
    uint32_t step_frac;
    uint32_t step;
    int32_t direction;
    int32_t last_target_left;
    int32_t last_target_right;
    int32_t current_left; // gain applied now, times 256
    int32_t current_right;
    float ramp_step_left;
    float ramp_step_right;
    int32_t ramp_remaining;
};
