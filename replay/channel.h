// Per-channel replay state and the flags that say what to push into the channel's voice.
#pragma once

#include <cstdint>

struct Voice;

constexpr uint8_t UPDATE_FREQUENCY = 0x01;
constexpr uint8_t UPDATE_VOLUME = 0x02;
constexpr uint8_t UPDATE_PANNING = 0x04;
constexpr uint8_t UPDATE_TRIGGER = 0x08;
constexpr uint8_t UPDATE_REWIND = 0x20;

struct Channel {
    uint8_t note_index;
    uint8_t update_flags;
    Voice* voice;
    int period;
    int volume;
    int panning;
    int volume_delta;
    int period_delta;
    int venv_tick;
    int venv_point;
    int venv_fixed;
    int venv_value;
    int venv_slope;
    uint8_t venv_done;
    int penv_tick;
    int penv_point;
    int penv_fixed;
    int penv_value;
    int penv_slope;
    uint8_t penv_done;
    int fadeout_volume;
    int autovib_pos;
    int autovib_sweep_pos;
    uint8_t released;
    uint8_t instrument_index;
    uint8_t real_note;
    int note_period;
    uint8_t last_effect;
    int sample_offset;
    uint8_t porta_down_speed;
    uint8_t porta_up_speed;
    uint8_t xfine_down_speed;
    uint8_t xfine_up_speed;
    uint8_t volume_slide;
    uint8_t panning_slide;
    uint8_t retrig_volume;
    uint8_t retrig_interval;
    int porta_target;
    uint8_t porta_speed;
    int8_t vibrato_pos;
    uint8_t vibrato_speed;
    uint8_t vibrato_depth;
    int8_t tremolo_pos;
    uint8_t tremolo_speed;
    uint8_t tremolo_depth;
    uint8_t tremor_count;
    uint8_t tremor_on;
    uint8_t tremor_off;
    int loop_row;
    int loop_count;
    uint8_t wave_control;
    uint8_t fine_volume_slide;
    uint8_t fine_porta_up;
    uint8_t fine_porta_down;
};
