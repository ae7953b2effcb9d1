// Finding where a song ends: the point at which it would start to repeat.
#pragma once

#include <cstdint>
#include <vector>

struct Song;
struct Replay;

// The song ends at the row tick that would play a row already played, or that moves back to an
// earlier order position (the wrap past the last order, a jump or break backwards). A pattern
// loop is no end: rows repeated by a loop count as new.
struct SongEndWatch {
    std::vector<std::vector<bool>> played; // [order position][row]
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
