// Note periods, the instrument reset and the update of a channel's voice.
#include "replay/channel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "numeric/math_functions.h"
#include "replay/replay.h"

namespace {

// The Amiga period table: 13.375 * 2^(k/12), cut toward zero; 1/12 is a single-precision value.
int amiga_table(int k) {
    return static_cast<int>(13.375 * math_pow(2.0, k * static_cast<double>(0.083333336f)));
}

int partner_number(int index) {
    return index < PARTNER_DISTANCE ? index + PARTNER_DISTANCE : index - PARTNER_DISTANCE;
}

// A new note on a voice that still sounds moves the channel to the partner voice; the old voice
// keeps playing with its targets at 0, so the mixer ramps it to silence.
Voice& channel_free_voice(Replay& replay, Channel& channel) {
    Voice& old = replay.voices[channel.voice];
    if (!old.sample) return old;
    int number = partner_number(old.index);
    Voice& partner = replay.voices[number];
    partner = old;
    partner.index = number;
    old.mix_volume = 0;
    old.target_left = 0;
    old.target_right = 0;
    channel.voice = number;
    return partner;
}

void voice_trigger(Voice& voice, const Sample* sample) {
    voice.sample = sample;
    // A start at or past the loop end (the sample's end for an unlooped sample) starts at 0.
    uint64_t loop_end = uint64_t{sample->loop_start} + sample->loop_length;
    uint64_t offset = static_cast<uint32_t>(voice.start_offset);
    if (offset >= loop_end || offset >= sample->length) voice.start_offset = 0;
    voice.position = static_cast<uint32_t>(voice.start_offset);
    voice.position_frac = 0;
    voice.direction = DIRECTION_FORWARD;
    voice.start_offset = 0;
    voice.current_left = 0;
    voice.current_right = 0;
    voice.ramp_remaining = 0;
}

void voice_set_volume(Voice& voice, const Channel& channel, int global_volume) {
    int64_t full = int64_t{channel.volume + channel.volume_delta} * channel.volume_env.value *
                   channel.fadeout_volume * global_volume;
    // 255 / 2^35 as the single-precision constant; the product is exact in double precision.
    int m = static_cast<int>(static_cast<double>(full) * static_cast<double>(7.4214768e-9f));
    voice.mix_volume = m;
    voice.target_left = m * voice.mix_pan / 255;
    voice.target_right = (255 - voice.mix_pan) * m / 255;
}

void voice_set_panning(Voice& voice, const Channel& channel) {
    // The envelope's reach shrinks in steps of 32 from the centre towards the sides.
    int64_t reach = (128 - std::abs(int64_t{channel.panning} - 128)) / 32;
    int64_t pan = channel.panning + reach * (channel.panning_env.value - 32);
    int c = static_cast<int>(std::clamp<int64_t>(pan, 0, 255));
    voice.mix_pan = c;
    voice.target_left = voice.mix_volume * c / 255;
    voice.target_right = (255 - c) * voice.mix_volume / 255;
}

// The sample rate that the channel's period asks for, between 100 Hz and just below 256 frames
// per output frame: the mixer's boundary arithmetic needs the step's integer part below 256.
uint64_t channel_frequency(const Channel& channel, const Song& song, int32_t mix_rate) {
    double f;
    if (song.flags & SONG_LINEAR_FREQUENCIES) {
        double octaves =
            (4608.0 - channel.period + channel.period_delta) * static_cast<double>(0.0013020834f);
        f = std::trunc(8363.0 * math_pow(2.0, octaves));
    } else {
        f = 14317056 / (channel.period + channel.period_delta);
    }
    double ceiling = 256.0 * mix_rate - 1.0;
    return static_cast<uint64_t>(std::clamp(f, 100.0, ceiling));
}

void voice_set_frequency(Voice& voice, const Channel& channel, const Song& song, int32_t mix_rate) {
    uint64_t g = channel_frequency(channel, song, mix_rate);
    uint64_t rate = static_cast<uint64_t>(mix_rate);
    voice.step = static_cast<uint32_t>(g / rate);
    voice.step_frac = static_cast<uint32_t>(((g % rate) << 32) / rate);
}

} // namespace

int slide_unbounded(int value, int delta) {
    int64_t sum = int64_t{value} + delta;
    return static_cast<int>(
        std::clamp<int64_t>(sum, -UNBOUNDED_SLIDE_LIMIT, UNBOUNDED_SLIDE_LIMIT));
}

int amiga_period(int note, int finetune) {
    int base = amiga_table(132 - note);
    if (finetune >= 0 || note == 0) {
        int higher = amiga_table(131 - note);
        return base + ((base - higher) * finetune) / -128;
    }
    int lower = amiga_table(133 - note);
    return base + ((base - lower) * std::abs(finetune)) / -128;
}

int linear_period(int note, int finetune) {
    return 7680 - 64 * note - finetune / 2;
}

int note_period(const Song& song, int note, int finetune) {
    if (song.flags & SONG_LINEAR_FREQUENCIES) return linear_period(note, finetune);
    return amiga_period(note, finetune);
}

ChannelSelection channel_select(const Song& song, const Channel& channel) {
    if (!song.instruments || channel.instrument_index >= song.instrument_count)
        return {&empty_instrument, &empty_sample, -1};
    const Instrument& instrument = song.instruments[channel.instrument_index];
    unsigned slot = channel.note_index < SAMPLE_MAP_NOTES
                        ? instrument.sample_map[channel.note_index]
                        : MAX_INSTRUMENT_SAMPLES;
    // Map entries of 16 or more, and slots the instrument does not fill, play silence.
    if (slot >= MAX_INSTRUMENT_SAMPLES || slot >= instrument.sample_count ||
        !instrument.samples[slot])
        return {&instrument, &empty_sample, -1};
    return {&instrument, instrument.samples[slot],
            channel.instrument_index * MAX_INSTRUMENT_SAMPLES + static_cast<int>(slot)};
}

void channel_reset_instrument(Channel& channel, const Sample& sample) {
    channel.volume = sample.volume;
    if (!channel.own_panning) channel.panning = static_cast<int>(sample.panning);
    // The fixed-point values stay: a step that starts at a point sets them afresh.
    channel.volume_env = {0, 0, channel.volume_env.fixed, 64, 0, 0};
    channel.panning_env = {0, 0, channel.panning_env.fixed, 32, 0, 0};
    channel.released = 0;
    channel.fadeout_volume = 65536;
    channel.autovib_sweep_pos = 0;
    channel.autovib_pos = 0;
    channel.tremor_count = 0;
    // A waveform nibble of 4 or more keeps its position across notes.
    if ((channel.wave_control & 0x0F) < 4) channel.vibrato_pos = 0;
    if ((channel.wave_control >> 4) < 4) channel.tremolo_pos = 0;
    channel.update_flags |= UPDATE_VOLUME | UPDATE_PANNING;
}

void channel_update_voice(Replay& replay, Channel& channel, const Sample* sample) {
    const Song& song = *replay.song;
    // A period sum of 0 has no frequency; the voice keeps the one it has.
    if (channel.period + channel.period_delta == 0) channel.update_flags &= ~UPDATE_FREQUENCY;
    uint8_t flags = channel.update_flags;
    Voice* voice = &replay.voices[channel.voice];
    if (flags & UPDATE_TRIGGER) {
        voice = &channel_free_voice(replay, channel);
        voice_trigger(*voice, sample);
    }
    if (flags & UPDATE_VOLUME) voice_set_volume(*voice, channel, replay.global_volume);
    if (flags & UPDATE_PANNING) voice_set_panning(*voice, channel);
    if (flags & UPDATE_FREQUENCY) voice_set_frequency(*voice, channel, song, replay.mix_rate);
    if (flags & UPDATE_REWIND) {
        voice->position = 0;
        voice->position_frac = 0;
        voice->start_offset = 0;
    }
}
