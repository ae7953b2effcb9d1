// Finding where a song ends: the point at which it would start to repeat.
#pragma once

#include <cstdint>
#include <vector>

#include "module/song.h"

struct Replay;

// The song ends at the row tick that would play a row already played, or that moves back to an
// earlier order position (the wrap past the last order, a jump or break backwards). A pattern
// loop is no end: rows repeated by a loop count as new.
struct SongEndWatch {
    // One flag per row of every order position, the positions one after another: one block
    // of memory, kept from start to start.
    std::vector<bool> played;
    // Where each order position's rows begin in `played`, and one more for the end.
    int32_t first_row[ORDER_TABLE_SIZE + 1];
    int last_order;
    int32_t end_time_ms; // the song time of the tick that reached the end; -1 before it
};

// Starts watching a playback of `song` from its start.
void song_end_start(SongEndWatch& watch, const Song& song);

// Looks at the tick that just ran: `row_tick` says whether it was a row tick, `time_ms` is the
// song time at which it began.
void song_end_observe(SongEndWatch& watch, const Replay& replay, bool row_tick, int32_t time_ms);

inline bool song_end_reached(const SongEndWatch& watch) {
    return watch.end_time_ms >= 0;
}
