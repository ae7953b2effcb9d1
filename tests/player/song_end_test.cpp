// Where a song ends: a scripted sequencer walks positions, the watcher decides.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "player/song_end.h"
#include "replay/replay.h"

namespace {

// One row tick of the script: the row played and where the sequencer goes next.
struct Step {
    int order, row, next_order, next_row;
};

// Runs the script; returns the index of the step at which the end was reached, or -1.
int end_step(const std::vector<Step>& steps) {
    static Pattern patterns[2];
    patterns[0].rows = 4;
    patterns[1].rows = 4;
    Song song{};
    song.patterns = patterns;
    song.pattern_count = 2;
    song.song_length = 2;
    song.order_table[0] = 0;
    song.order_table[1] = 1;
    SongEndWatch watch;
    song_end_start(watch, song);
    // One row per tick (speed 1), the positions taken from the script.
    auto replay = std::make_unique<Replay>();
    replay->song = &song;
    for (size_t i = 0; i < steps.size(); i++) {
        replay->order = steps[i].order;
        replay->row = steps[i].row;
        replay->next_order = steps[i].next_order;
        replay->next_row = steps[i].next_row;
        song_end_observe(watch, *replay, true, static_cast<int32_t>(i) * 100);
        if (song_end_reached(watch)) {
            EXPECT_EQ(watch.end_time_ms, static_cast<int32_t>(i) * 100);
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

TEST(SongEnd, WrapPastTheLastOrderEndsTheSong) {
    std::vector<Step> steps = {{0, 0, -1, 1}, {0, 1, -1, 2}, {0, 2, -1, 3},
                               {0, 3, 1, 0},  {1, 0, -1, 1}, {1, 1, -1, 2},
                               {1, 2, -1, 3}, {1, 3, 1, 0},  {1, 0, -1, 1}};
    // A restart at the last order position replays rows already played.
    EXPECT_EQ(end_step(steps), 8);
    steps = {{0, 0, -1, 1}, {0, 1, -1, 2}, {0, 2, -1, 3}, {0, 3, 1, 0}, {1, 0, -1, 1},
             {1, 1, -1, 2}, {1, 2, -1, 3}, {1, 3, 0, 0},  {0, 0, -1, 1}};
    EXPECT_EQ(end_step(steps), 8);
}

TEST(SongEnd, PatternLoopIsNoEndButAJumpBackIs) {
    // Row 2 loops back to row 1 twice, then the pattern goes on: no end.
    std::vector<Step> loop = {{0, 0, -1, 1}, {0, 1, -1, 2}, {0, 2, -1, 1},
                              {0, 1, -1, 2}, {0, 2, -1, 1}, {0, 1, -1, 2},
                              {0, 2, -1, 3}, {0, 3, 1, 0},  {1, 0, -1, 1}};
    EXPECT_EQ(end_step(loop), -1);
    // A break into the order already played, or a jump back to its start, ends the song.
    std::vector<Step> jump = {{0, 0, -1, 1}, {0, 1, 1, 0}, {1, 0, 0, 0}, {0, 0, -1, 1}};
    EXPECT_EQ(end_step(jump), 3);
}
