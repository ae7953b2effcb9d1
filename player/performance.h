// The rules of a performance: where it ends. A performance is a playback read block by block;
// it is over with the block that reaches its time limit, with the block that reaches its limit
// of audio or, unless it loops, with the block that holds the song's end.
#pragma once

#include <cstdint>

#include "korvex/korvex.h"

// Six hours of audio, in 884-frame blocks rounded up: where a performance to the song's end
// stops should the song never reach it (a pattern loop that goes on for ever, or a song clock
// that stands still because every tick is shorter than a millisecond). One WAV file holds it.
constexpr int64_t UNENDING_LIMIT_BLOCKS =
    (int64_t{6} * 3600 * KORVEX_SAMPLE_RATE + KORVEX_BLOCK_FRAMES - 1) / KORVEX_BLOCK_FRAMES;

struct PerformanceRules {
    // The first song time (ms) at which the performance is over; -1: no limit.
    int32_t limit_ms = -1;
    // The block, counted from 1, with which the performance is over whatever the song time;
    // -1: no limit.
    int64_t limit_blocks = -1;
    bool loop = false; // play on past the song's end
};

// The rules for a limit of `seconds` of song time (0 or less: none), as the status line reads
// song time: a float of time_ms * 0.001f that must pass the limit. Without such a limit and
// without looping, a performance plays to the song's end and at most UNENDING_LIMIT_BLOCKS.
PerformanceRules performance_rules(double seconds, bool loop);

// The song time as the status line counts it: time_ms * 0.001f, as a float.
float performance_seconds(int32_t time_ms);

// Whether block number `blocks` (from 1), which leaves the song at `time_ms` with the song's end
// reached (`song_ended`) in it or before, is the last block of the performance.
inline bool performance_over(const PerformanceRules& rules, int32_t time_ms, int64_t blocks,
                             bool song_ended) {
    return (song_ended && !rules.loop) || (rules.limit_ms >= 0 && time_ms >= rules.limit_ms) ||
           (rules.limit_blocks >= 0 && blocks >= rules.limit_blocks);
}
