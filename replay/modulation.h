// Pitch and volume modulation of a channel: tone portamento, vibrato, tremolo and tremor.
#pragma once

#include "replay/channel.h"

// Slides the period towards the tone portamento target by 4 units per speed step.
void channel_tone_porta(Channel& channel);
// Sets this tick's vibrato offset from the current position; does not move the position.
void channel_vibrato(Channel& channel);
// Moves the vibrato position by its speed, cycling through -32..31.
void channel_advance_vibrato(Channel& channel);
// Sets this tick's tremolo offset, kept inside 0..64, and moves the tremolo position.
void channel_tremolo(Channel& channel);
// Counts the tremor's on and off ticks; silences the channel in the off phase.
void channel_tremor(Channel& channel);
