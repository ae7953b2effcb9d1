// Small fixtures for the mixer tests: samples with their guard values, and voices.
#pragma once

#include <cstdint>
#include <vector>

#include "module/song.h"
#include "replay/voice.h"

// A value stored just before a sample's first frame: a fetch outside the buffer that read
// memory would show it.
constexpr int16_t BEFORE_SAMPLE = 32767;

// A sample laid out as the loader leaves it: `length` values and 8 more, zero apart from the
// guard value after the loop; one extra value in front holds BEFORE_SAMPLE.
struct TestSample {
    std::vector<int16_t> storage;
    Sample sample = {};
};

inline void make_sample(TestSample& t, const std::vector<int16_t>& values, uint8_t loop_type,
                        uint32_t loop_start = 0, uint32_t loop_length = 0) {
    uint32_t length = static_cast<uint32_t>(values.size());
    t.storage.assign(1 + values.size() + 8, 0);
    t.storage[0] = BEFORE_SAMPLE;
    std::copy(values.begin(), values.end(), t.storage.begin() + 1);
    t.sample = {};
    t.sample.data = t.storage.data() + 1;
    t.sample.length = length;
    t.sample.loop_type = loop_type;
    if (loop_type == LOOP_NONE) {
        t.sample.loop_start = 0;
        t.sample.loop_length = length;
        return;
    }
    t.sample.loop_start = loop_start;
    t.sample.loop_length = loop_length;
    uint32_t end = loop_start + loop_length;
    t.sample.data[end] = loop_type == LOOP_FORWARD ? values[loop_start] : values[end - 1];
}

// A voice playing `sample` forward at `step` (16.16 is enough here: whole and fraction).
inline Voice playing_voice(const Sample* sample, uint32_t position, uint32_t position_frac, uint32_t step,
                           uint32_t step_frac) {
    Voice v = {};
    v.sample = sample;
    v.position = position;
    v.position_frac = position_frac;
    v.step = step;
    v.step_frac = step_frac;
    v.direction = DIRECTION_FORWARD;
    return v;
}

// Gains sitting exactly on their targets, no ramp running.
inline void settle_gains(Voice& v, int32_t left, int32_t right) {
    v.target_left = v.last_target_left = left;
    v.target_right = v.last_target_right = right;
    v.current_left = left * 256;
    v.current_right = right * 256;
    v.ramp_remaining = 0;
}

// Gains about to ramp from silence to the targets, as at a note start.
inline void start_gains(Voice& v, int32_t left, int32_t right) {
    v.target_left = left;
    v.target_right = right;
    v.last_target_left = v.last_target_right = 0;
    v.current_left = v.current_right = 0;
    v.ramp_remaining = 0;
}
