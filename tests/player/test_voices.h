// Small fixtures for the player tests: samples with their guard values, voices, and songs that
// tick through a handler of the test's own.
#pragma once

#include <cstdint>
#include <vector>

#include "player/playback_engine.h"
#include "player/player.h"
#include "replay/song.h"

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
inline Voice playing_voice(Sample* sample, uint32_t position, uint32_t position_frac, uint32_t step,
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

inline void clear_voices() {
    for (Voice& v : engine.voices)
        v = Voice{};
}

// A song with no patterns that ticks through `handler`, at `bpm` throughout.
inline Song test_song(TickHandler handler, uint16_t bpm = 120) {
    Song song = {};
    song.default_bpm = bpm;
    song.default_speed = 6;
    song.default_global_volume = 64;
    song.tick_handler = handler;
    return song;
}

// File callbacks that open nothing: the player only needs a complete set to start.
inline void* null_open_stream(const void*) {
    return nullptr;
}
inline void null_close_stream(void*) {}
inline int32_t null_read_stream(uint8_t*, int32_t, void*) {
    return 0;
}
inline void* null_seek_stream(void*, int32_t, int32_t) {
    return nullptr;
}
inline int32_t null_tell_stream(void*) {
    return 0;
}

inline void register_null_file_callbacks() {
    player_set_file_callbacks(null_open_stream, null_close_stream, null_read_stream,
                              null_seek_stream, null_tell_stream);
}
