// Where a performance ends: the song-time limit read as the status line reads it, the song's
// end unless it loops, and six hours of audio for a performance to the end that never comes.
#include <gtest/gtest.h>

#include "player/performance.h"

TEST(Performance, LimitIsTheFirstMillisecondWhoseFloatPassesIt) {
    // For 120 s exactly 120000 ms; for 1 s one millisecond later, because 1000 ms rounds to
    // exactly 1.0f.
    struct Case {
        double seconds;
        int32_t ms;
    } cases[] = {{120.0, 120000}, {1.0, 1001}, {0.001, 1}, {86400.0, 86400000}};
    for (const Case& c : cases) {
        PerformanceRules rules = performance_rules(c.seconds, false);
        EXPECT_EQ(rules.limit_ms, c.ms) << c.seconds;
        EXPECT_GT(static_cast<double>(performance_seconds(rules.limit_ms)), c.seconds);
        EXPECT_FALSE(static_cast<double>(performance_seconds(rules.limit_ms - 1)) > c.seconds);
    }
    EXPECT_EQ(performance_rules(0.0, false).limit_ms, -1);
}

TEST(Performance, IsOverAtTheLimitOrAtTheSongsEndUnlessItLoops) {
    PerformanceRules limited = performance_rules(120.0, true);
    EXPECT_FALSE(performance_over(limited, 119999, 7000, true)); // looping: the end is no end
    EXPECT_TRUE(performance_over(limited, 120000, 6280, false));
    PerformanceRules to_end = performance_rules(0.0, false);
    EXPECT_FALSE(performance_over(to_end, 2000000000, 1000, false));
    EXPECT_TRUE(performance_over(to_end, 5, 1, true));
}

// To the song's end, with no limit of song time: a song that never gets there stops with the
// block that reaches six hours of audio, whatever its song time says (a clock that stands
// still would never reach a limit of its own). A limit of song time or looping has no such cut.
TEST(Performance, ToTheEndStopsAfterSixHoursOfAudio) {
    const int64_t six_hours = int64_t{6} * 3600 * 44100;
    PerformanceRules to_end = performance_rules(0.0, false);
    EXPECT_EQ(to_end.limit_blocks, UNENDING_LIMIT_BLOCKS);
    EXPECT_GE(to_end.limit_blocks * 884, six_hours);
    EXPECT_LT((to_end.limit_blocks - 1) * 884, six_hours);
    EXPECT_FALSE(performance_over(to_end, 0, to_end.limit_blocks - 1, false));
    EXPECT_TRUE(performance_over(to_end, 0, to_end.limit_blocks, false));
    EXPECT_EQ(performance_rules(120.0, false).limit_blocks, -1);
    EXPECT_EQ(performance_rules(0.0, true).limit_blocks, -1);
    EXPECT_FALSE(performance_over(performance_rules(0.0, true), 0, to_end.limit_blocks, false));
}
