// Pitch and volume modulation of a channel: tone portamento, vibrato, tremolo and tremor.
#include "replay/modulation.h"

#include "numeric/math_functions.h"

#include <algorithm>
#include <cmath>

namespace {

// The waveform's magnitude 0..255 at a position -32..31 for the shapes sine and ramp, full
// for the square.
enum class Wave { sine, ramp, square };

int wave_magnitude(Wave wave, int p) {
    switch (wave) {
    case Wave::sine:
        return static_cast<int>(std::fabs(math_sin(2 * p * static_cast<double>(0.049087375f))) *
                                256);
    case Wave::ramp: {
        int r = (p & 31) * 8;
        return p >= 0 ? r : 255 - r;
    }
    case Wave::square:
        return 255;
    }
    return 0;
}

// Waveform bits 0-1: sine, ramp, square; the fourth shape is a square for vibrato and a sine
// for tremolo.
Wave vibrato_wave(int shape) {
    static constexpr Wave waves[4] = {Wave::sine, Wave::ramp, Wave::square, Wave::square};
    return waves[shape & 3];
}

Wave tremolo_wave(int shape) {
    static constexpr Wave waves[4] = {Wave::sine, Wave::ramp, Wave::square, Wave::sine};
    return waves[shape & 3];
}

// position + speed as a signed byte, folded back into -32..31.
int8_t advance_position(int8_t position, uint8_t speed) {
    int next = static_cast<int8_t>(static_cast<uint8_t>(position + speed));
    if (next > 31) next -= 64;
    return static_cast<int8_t>(next);
}

} // namespace

void channel_tone_porta(Channel& channel) {
    int speed = 4 * channel.porta_speed;
    if (channel.period < channel.porta_target)
        channel.period = std::min(channel.period + speed, channel.porta_target);
    else if (channel.period > channel.porta_target)
        channel.period = std::max(channel.period - speed, channel.porta_target);
    channel.update_flags |= UPDATE_FREQUENCY;
}

void channel_vibrato(Channel& channel) {
    int p = channel.vibrato_pos;
    int v = wave_magnitude(vibrato_wave(channel.wave_control), p);
    int d = ((v * channel.vibrato_depth) >> 5) & ~3;
    channel.period_delta = p >= 0 ? -d : d;
    channel.update_flags |= UPDATE_FREQUENCY;
}

void channel_advance_vibrato(Channel& channel) {
    channel.vibrato_pos = advance_position(channel.vibrato_pos, channel.vibrato_speed);
}

void channel_tremolo(Channel& channel) {
    int p = channel.tremolo_pos;
    int v = wave_magnitude(tremolo_wave(channel.wave_control >> 4), p);
    int d = (v * channel.tremolo_depth) >> 6;
    if (p >= 0)
        channel.volume_delta = channel.volume + d > 64 ? 64 - channel.volume : d;
    else
        channel.volume_delta = channel.volume - d < 0 ? -channel.volume : -d;
    channel.tremolo_pos = advance_position(channel.tremolo_pos, channel.tremolo_speed);
    channel.update_flags |= UPDATE_VOLUME;
}

void channel_tremor(Channel& channel) {
    if (channel.tremor_count >= channel.tremor_on) channel.volume_delta = -channel.volume;
    channel.tremor_count += 1;
    if (channel.tremor_count >= channel.tremor_on + channel.tremor_off) channel.tremor_count = 0;
    channel.update_flags |= UPDATE_VOLUME;
}
