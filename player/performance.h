// The rules of a performance: where it ends. A performance is a playback read block by block;
// it is over with the block that reaches its time limit or, unless it loops, with the block
// that holds the song's end.
#pragma once

#include <cstdint>

struct PerformanceRules {
    // The first song time (ms) at which the performance is over; -1: no limit.
    int32_t limit_ms = -1;
    bool loop = false; // play on past the song's end
};

// The rules for a limit of `seconds` of song time (0 or less: none), as the status line reads
// song time: a float of time_ms * 0.001f that must pass the limit.
PerformanceRules performance_rules(double seconds, bool loop);

// The song time as the status line counts it: time_ms * 0.001f, as a float.
float performance_seconds(int32_t time_ms);

// Whether a block that leaves the song at `time_ms`, with the song's end reached (`song_ended`)
// in it or before, is the last block of the performance.
inline bool performance_over(const PerformanceRules& rules, int32_t time_ms, bool song_ended) {
    return (song_ended && !rules.loop) || (rules.limit_ms >= 0 && time_ms >= rules.limit_ms);
}
