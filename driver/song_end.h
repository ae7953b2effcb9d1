// Finding where a module from disk ends: the point at which it would start to repeat.
#pragma once

#include <cstdint>

struct Song;

// Puts a watcher between the block fill and the song's tick routine. The song ends at the
// row tick that would play a row already played, or that moves back to an earlier order
// position (the wrap past the last order, a jump or break backwards). A pattern loop is no
// end: rows repeated by a loop count as new. Call before playback starts; one song at a time.
void song_end_watch(Song* song);

// The song time at which the end was reached, or -1 while the song has not ended. Safe to
// call from any thread.
int32_t song_end_time_ms();
