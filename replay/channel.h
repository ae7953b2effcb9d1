// Per-channel replay state and the flags that say what to push into the channel's voice.
#pragma once

#include <cstdint>

constexpr uint8_t UPDATE_FREQUENCY = 0x01;
constexpr uint8_t UPDATE_VOLUME = 0x02;
constexpr uint8_t UPDATE_PANNING = 0x04;
constexpr uint8_t UPDATE_TRIGGER = 0x08;
constexpr uint8_t UPDATE_REWIND = 0x20;

// Where one envelope of the channel's instrument stands.
struct EnvelopeState {
    int tick;  // envelope time in ticks
    int point; // the point reached or headed for
    int fixed; // the value in 16.16 while moving between points
    int value; // 0..64: the volume envelope's gain; the panning envelope's 32 is the centre
    int slope; // 16.16 change per tick towards the next point
    uint8_t done;
};

struct Channel {
    uint8_t note_index;
    uint8_t update_flags;
    int voice; // the number of the voice the channel drives
    int period;
    int volume;
    int panning;
    int volume_delta;
    int period_delta;
    EnvelopeState volume_env;
    EnvelopeState panning_env;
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
    bool own_panning; // the song's panning_by_channel: an instrument number keeps the panning
};

struct Instrument;
struct Sample;
struct Song;
struct Replay;

// Periods that the stepless slides (portamento down, the fine and extra fine slides, the
// volume-column panning slides) may reach. Far beyond anything audible: the frequency sits on
// its floor or its ceiling long before, so the limit only keeps the sums inside an int.
constexpr int UNBOUNDED_SLIDE_LIMIT = 1 << 30;

// value + delta for the slides that the replay leaves without a musical limit.
int slide_unbounded(int value, int delta);

// The Amiga-style period of a note (1712 for note 48, finetune 0).
int amiga_period(int note, int finetune);
// The linear period of a note: 64 units per semitone, 4608 for note 48, finetune 0.
int linear_period(int note, int finetune);
// The period of a note in the song's frequency mode.
int note_period(const Song& song, int note, int finetune);

// What a channel plays: the instrument its last instrument number names and the sample that
// instrument's map gives for its last note; the shared empty records where there is none.
struct ChannelSelection {
    const Instrument* instrument;
    const Sample* sample;
    int sample_key; // instrument * MAX_INSTRUMENT_SAMPLES + slot; -1 for the empty sample
};
ChannelSelection channel_select(const Song& song, const Channel& channel);

// Starts the instrument state afresh for a new instrument number: volume and panning from the
// sample (a channel with its own panning keeps that), envelopes, fade-out and auto-vibrato from their start.
void channel_reset_instrument(Channel& channel, const Sample& sample);

// Turns this tick's update flags into the channel's voice: sample and start position on a
// trigger (handing a still-sounding voice over to its partner), gain targets, 32.32 step.
void channel_update_voice(Replay& replay, Channel& channel, const Sample* sample);
