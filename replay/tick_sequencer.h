// The tick sequencer: advances a playback by one tick.
#pragma once

struct Replay;

// One tick: the row tick (the next row's cells) or a tick between rows (the tick effects).
void replay_tick(Replay& replay);
