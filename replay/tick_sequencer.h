// The tick sequencer: advances a playing song by one tick.
#pragma once

struct Song;

void song_tick(Song* song);
