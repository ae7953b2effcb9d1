// Instrument envelopes, the fade-out after key-off and the instrument's auto-vibrato.
#pragma once

#include <cstdint>

#include "replay/channel.h"
#include "module/song.h"

// One envelope of an instrument, as the envelope step reads it.
struct EnvelopeShape {
    const EnvelopePoint* points;
    int point_count; // the points in use, at most ENVELOPE_POINTS
    int sustain;
    int loop_start;
    int loop_end;
    uint8_t flags;
};

EnvelopeShape volume_envelope(const Instrument& instrument);
EnvelopeShape panning_envelope(const Instrument& instrument);

// One tick of one of the channel's envelopes (`state`), raising `update_flag` in the channel:
// the value moves in a straight line from point to point, holds on the sustain point until
// key-off, jumps from the loop end back to the loop start.
void envelope_step(Channel& channel, const EnvelopeShape& envelope, EnvelopeState& state,
                   uint8_t update_flag);

// The per-tick instrument steps before the effects: both envelopes (where on and not finished),
// then the fade-out after key-off.
void channel_step_envelopes(Channel& channel, const Instrument& instrument);

// Moves the volume envelope to tick `position` (the set envelope position effect).
void channel_set_envelope_position(Channel& channel, const Instrument& instrument, int position);

// One tick of the instrument's auto-vibrato; also asks for a frequency update on every tick.
void channel_auto_vibrato(Channel& channel, const Instrument& instrument);
