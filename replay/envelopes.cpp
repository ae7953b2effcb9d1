// Instrument envelopes, the fade-out after key-off and the instrument's auto-vibrato.
#include "replay/envelopes.h"

#include "numeric/math_functions.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int ENVELOPE_FULL_SCALE = 64;
// Point ticks are 16-bit: an envelope time past them reaches no point, so it need not grow.
constexpr int ENVELOPE_TICK_LIMIT = 0x10000;

// Point values beyond the format's 0..64 are read as 64, which keeps the 16.16 arithmetic
// inside an int.
int point_value(const EnvelopeShape& envelope, int k) {
    return std::min<int>(envelope.points[k].value, ENVELOPE_FULL_SCALE);
}

// The 16.16 increment per tick from point k to point k + 1. A point whose tick does not lie
// after the previous one is never reached, so the envelope keeps its value (slope 0).
int segment_slope(const EnvelopeShape& envelope, int k) {
    int ticks = envelope.points[k + 1].tick - envelope.points[k].tick;
    if (ticks <= 0) return 0;
    return (point_value(envelope, k + 1) - point_value(envelope, k)) * 65536 / ticks;
}

EnvelopeShape envelope_shape(const EnvelopePoint* points, int count, int sustain, int loop_start,
                             int loop_end, uint8_t flags) {
    return {points, std::min(count, ENVELOPE_POINTS), sustain, loop_start, loop_end, flags};
}

// The envelope has reached point k: true when it stops there (its last point, or the sustain
// point while the key is down), false when it sets out towards point k + 1.
bool envelope_reach_point(const Channel& channel, const EnvelopeShape& envelope,
                          EnvelopeState& cursor) {
    int& k = cursor.point;
    int n = envelope.point_count;
    // A loop start outside the points in use is ignored: the envelope runs on to its end.
    if ((envelope.flags & ENVELOPE_LOOP) && k == envelope.loop_end && envelope.loop_start < n) {
        k = envelope.loop_start;
        cursor.tick = envelope.points[k].tick;
    }
    if (k == n - 1) {
        cursor.value = point_value(envelope, k);
        cursor.done = 1;
        return true;
    }
    if ((envelope.flags & ENVELOPE_SUSTAIN) && k == envelope.sustain && !channel.released) {
        cursor.value = point_value(envelope, k);
        return true;
    }
    cursor.slope = segment_slope(envelope, k);
    cursor.fixed = point_value(envelope, k) * 65536;
    k += 1;
    return false;
}

int auto_vibrato_wave(int type, int p) {
    switch (type) {
    case 0:
        return static_cast<int>(math_sin(p * static_cast<double>(0.024543688f)) * 64);
    case 1:
        return p < 128 ? 64 : -64;
    case 2:
        return (128 - ((p + 128) % 256)) >> 1;
    case 3:
        return (128 - ((384 - p) % 256)) >> 1;
    default:
        return 0; // outside the format: no auto-vibrato
    }
}

} // namespace

EnvelopeShape volume_envelope(const Instrument& instrument) {
    return envelope_shape(instrument.volume_envelope, instrument.volume_point_count,
                          instrument.volume_sustain, instrument.volume_loop_start,
                          instrument.volume_loop_end, instrument.volume_envelope_flags);
}

EnvelopeShape panning_envelope(const Instrument& instrument) {
    return envelope_shape(instrument.panning_envelope, instrument.panning_point_count,
                          instrument.panning_sustain, instrument.panning_loop_start,
                          instrument.panning_loop_end, instrument.panning_envelope_flags);
}

void envelope_step(Channel& channel, const EnvelopeShape& envelope, EnvelopeState& cursor,
                   uint8_t update_flag) {
    int k = cursor.point;
    bool at_point = k >= 0 && k < envelope.point_count && cursor.tick == envelope.points[k].tick;
    if (at_point) {
        if (envelope_reach_point(channel, envelope, cursor)) {
            channel.update_flags |= update_flag;
            return;
        }
    } else if (k >= 0 && k < envelope.point_count) {
        cursor.fixed += cursor.slope;
    }
    cursor.value = cursor.fixed >> 16;
    if (cursor.tick < ENVELOPE_TICK_LIMIT) cursor.tick += 1;
    channel.update_flags |= update_flag;
}

void channel_step_envelopes(Channel& channel, const Instrument& instrument) {
    if ((instrument.volume_envelope_flags & ENVELOPE_ON) && !channel.volume_env.done)
        envelope_step(channel, volume_envelope(instrument), channel.volume_env, UPDATE_VOLUME);
    if ((instrument.panning_envelope_flags & ENVELOPE_ON) && !channel.panning_env.done)
        envelope_step(channel, panning_envelope(instrument), channel.panning_env, UPDATE_PANNING);
    if (channel.released) {
        channel.fadeout_volume = std::max(channel.fadeout_volume - instrument.fadeout, 0);
        channel.update_flags |= UPDATE_VOLUME;
    }
}

void channel_set_envelope_position(Channel& channel, const Instrument& instrument, int position) {
    if (!(instrument.volume_envelope_flags & ENVELOPE_ON)) return;
    EnvelopeShape envelope = volume_envelope(instrument);
    int n = envelope.point_count;
    if (n == 0) return;
    int j = n - 1;
    for (int i = 0; i + 1 < n; i++) {
        if (position <= envelope.points[i + 1].tick) {
            j = i;
            break;
        }
    }
    channel.volume_env.point = j;
    if (j >= n - 1) {
        channel.volume_env.value = point_value(envelope, n - 1);
        channel.volume_env.done = 1;
        return;
    }
    channel.volume_env.done = 0;
    // A position before the first point starts on that point, at its tick: carried back along
    // the first segment, the value would leave 0..64, and run from the position it would pass
    // the next point's value (and overflow, for a first point far out).
    int start = std::max(position, static_cast<int>(envelope.points[j].tick));
    channel.volume_env.tick = start;
    channel.volume_env.slope = segment_slope(envelope, j);
    channel.volume_env.fixed = point_value(envelope, j) * 65536 +
                               (start - envelope.points[j].tick) * channel.volume_env.slope;
    channel.volume_env.value = channel.volume_env.fixed >> 16;
    channel.volume_env.point = j + 1;
}

void channel_auto_vibrato(Channel& channel, const Instrument& instrument) {
    int amount =
        auto_vibrato_wave(instrument.vibrato_type, channel.autovib_pos) * instrument.vibrato_depth;
    if (instrument.vibrato_sweep != 0)
        amount = channel.autovib_sweep_pos * amount / instrument.vibrato_sweep;
    channel.period_delta += amount >> 6;
    channel.autovib_sweep_pos =
        std::min<int>(channel.autovib_sweep_pos + 1, instrument.vibrato_sweep);
    channel.autovib_pos += instrument.vibrato_rate;
    if (channel.autovib_pos > 255) channel.autovib_pos -= 256;
    channel.update_flags |= UPDATE_FREQUENCY;
}
