// Tick effects: the ticks of a row after its row tick.
#pragma once

#include "replay/replay.h"

// Applies the part of each cell's volume column and effect that acts between rows, steps the
// envelopes and the auto-vibrato, and updates every channel's voice.
void replay_tick_effects(Replay& replay);
