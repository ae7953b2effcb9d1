// The tick sequencer. (The replay engine fills this in.)
#include "replay/tick_sequencer.h"

void song_tick(Song*) {}
