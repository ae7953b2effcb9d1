// The rules of a performance: the song-time limit read as the status line reads it.
#include "player/performance.h"

#include <cmath>

float performance_seconds(int32_t time_ms) {
    return static_cast<float>(static_cast<double>(static_cast<uint32_t>(time_ms)) *
                              static_cast<double>(0.001f));
}

PerformanceRules performance_rules(double seconds, bool loop) {
    PerformanceRules rules;
    rules.loop = loop;
    if (!(seconds > 0)) {
        if (!loop) rules.limit_blocks = UNENDING_LIMIT_BLOCKS;
        return rules;
    }
    // The smallest time in ms whose float passes the limit; start a little below it, since the
    // float test may pass a millisecond or so off. Beyond what 31 bits of ms hold, no limit.
    if (seconds >= 2147483.0) return rules;
    int32_t ms = static_cast<int32_t>(std::floor(seconds * 1000.0)) - 2;
    if (ms < 0) ms = 0;
    while (!(static_cast<double>(performance_seconds(ms)) > seconds))
        ms++;
    rules.limit_ms = ms;
    return rules;
}
