// The way a song goes through its ticks, rows, patterns and order list.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/replay/replay_fixture.h"

namespace {

// order * 100 + row after each of `count` ticks.
std::vector<int> positions(TestSong& t, int count) {
    // Encodes each position as order * 100 + row, so 100 is row 0 of order position 1, sampled
    // after each tick.
    return t.per_tick(count, [&] { return t.replay.order * 100 + t.replay.row; });
}

std::vector<int> repeated(int value, int count) {
    return std::vector<int>(count, value);
}

// Concatenates the parts in the order given, so expected sequences can be written as runs.
std::vector<int> joined(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const std::vector<int>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

TEST(TickSequencer, SpeedSixReadsARowEverySixTicks) {
    TestSong t(1);
    t.pattern({}, 4);
    t.start(6);
    std::vector<int> ticks;
    std::vector<int> rows;
    // The tick counter is read before each call and the row after it: the row read on the row tick
    // stays current for all six ticks, and row 1 first shows after the sixth call.
    for (int call = 0; call < 13; call++) {
        ticks.push_back(t.replay.tick);
        t.tick();
        rows.push_back(t.replay.row);
    }
    EXPECT_EQ(ticks, (std::vector<int>{0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(rows, joined({repeated(0, 6), repeated(1, 6), {2}}));
}

// Row 0: a pattern delay of two rows' worth of ticks at speed 6.
TEST(TickSequencer, PatternDelayLengthensItsRowOnly) {
    TestSong t(1);
    t.pattern({"--- .. .. EE2"}, 4);
    t.start(6);
    // EE2 at speed 6 holds row 0 for 6 + 2 * 6 = 18 ticks; row 1 then gets its plain 6, and the
    // delay counter is back to 0 afterwards.
    EXPECT_EQ(positions(t, 25), joined({repeated(0, 18), repeated(1, 6), {2}}));
    EXPECT_EQ(t.replay.pattern_delay_ticks, 0);
}

// Row 0: F00 sets speed 0, after which every tick is a row tick, as with speed 1.
TEST(TickSequencer, SpeedZeroMakesEveryTickARowTick) {
    TestSong t(1);
    t.pattern({"--- .. .. F00", "--- .. .. EE3"}, 8);
    t.start(6);
    // After F00 each tick reads a new row; row 1's EE3 adds 3 * 0 ticks, so it does not hold the
    // row either.
    EXPECT_EQ(positions(t, 6), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(t.replay.tick, 0);
}

// Positions after each tick at speed 1, from tick `skip` on.
TEST(TickSequencer, WalksTheOrderListAndWrapsToTheRestartPosition) {
    struct Case {
        const char* what;
        std::vector<int> rows_per_pattern;
        std::vector<int> orders;
        int restart, skip;
        std::vector<int> positions;
    } cases[] = {
        {"after a 32-row pattern comes row 0 of the next order position",
         {32, 32},
         {0, 1},
         0,
         29,
         {29, 30, 31, 100}},
        {"after the last order position comes the restart position",
         {2, 2, 2},
         {0, 1, 2},
         1,
         0,
         {0, 1, 100, 101, 200, 201, 100, 101, 200}},
        {"a song of one 64-row pattern loops on it", {64}, {0}, 0, 61, {61, 62, 63, 0, 1}},
        {"a restart position beyond the song restarts at order 0",
         {2, 2},
         {0, 1},
         5,
         0,
         {0, 1, 100, 101, 0, 1}},
        {"a negative restart position restarts at order 0",
         {2, 2},
         {0, 1},
         -3,
         0,
         {0, 1, 100, 101, 0, 1}},
        {"an order entry without a pattern is passed over",
         {2, 2},
         {0, 9, 1},
         0,
         0,
         {0, 1, 200, 201, 0}},
        {"a pattern of 0 rows is passed over", {2, 0, 2}, {0, 1, 2}, 0, 0, {0, 1, 200, 201, 0}},
    };
    for (const Case& c : cases) {
        TestSong t(1);
        // Patterns are numbered in the order they are added, matching the indices used in
        // `orders`.
        for (int rows : c.rows_per_pattern)
            t.pattern({}, rows);
        t.orders(c.orders, c.restart);
        // Speed 1 makes each tick one row. For example, with restart 1 the song goes from order 2
        // back to order 1, so 201 is followed by 100.
        t.start(1);
        t.ticks(c.skip);
        EXPECT_EQ(positions(t, static_cast<int>(c.positions.size())), c.positions) << c.what;
    }
}

TEST(TickSequencer, JumpTakesEffectAfterAllTicksOfItsRow) {
    TestSong t(1);
    t.pattern({"--- .. .. B01"}, 4);
    t.pattern({}, 4);
    t.start(3);
    // B01 at speed 3 keeps row 0 for all three ticks; only the next row tick lands on order 1, row
    // 0.
    EXPECT_EQ(positions(t, 4), (std::vector<int>{0, 0, 0, 100}));
}

// Break and loop targets at or past the end of a pattern end that pattern: the song goes on at
// row 0 of the following order position. Positions after each tick at speed 1, from tick `skip`.
TEST(TickSequencer, TargetsPastThePatternEndGoOnAtTheNextOrderPosition) {
    // Pattern 0 has 12 rows with E60 on row 10. Pattern 1's E61 then loops to row 10, which its 8
    // rows lack, so the song goes on at order 2, giving 200.
    std::vector<std::string> loop_start(12, "--- .. .. ...");
    loop_start[10] = "--- .. .. E60";
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> patterns;
        std::vector<int> rows;
        int skip;
        std::vector<int> positions;
    } cases[] = {
        {"a break into a shorter pattern",
         {{"--- .. .. D20"}, {}, {}},
         {4, 16, 32},
         0,
         {0, 200, 201}},
        {"a loop back to a row that only the previous pattern has",
         {loop_start, {"--- .. .. E61"}, {}},
         {12, 8, 4},
         10,
         {10, 11, 100, 200}},
    };
    for (const Case& c : cases) {
        TestSong t(1);
        // Each pattern's cells are paired with the row count at the same index.
        for (size_t p = 0; p < c.patterns.size(); p++)
            t.pattern(c.patterns[p], c.rows[p]);
        t.start(1);
        t.ticks(c.skip);
        EXPECT_EQ(positions(t, static_cast<int>(c.positions.size())), c.positions) << c.what;
    }
}

TEST(TickSequencer, SongLengthOutsideTheOrderTable) {
    struct Case {
        int song_length;
        int orders_seen;
    } cases[] = {{0, 1}, {-5, 1}, {300, 256}, {256, 256}};
    for (const Case& c : cases) {
        TestSong t(1);
        t.pattern({}, 1);
        t.start(1);
        // The length is changed after start, so the sequencer meets it while already running.
        t.song.song_length = static_cast<int16_t>(c.song_length);
        std::vector<bool> seen(ORDER_TABLE_SIZE);
        for (int call = 0; call < 600; call++) {
            t.tick();
            // The asserts end the case before an out-of-range order could index `seen`.
            ASSERT_GE(t.replay.order, 0);
            ASSERT_LT(t.replay.order, ORDER_TABLE_SIZE);
            seen[t.replay.order] = true;
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), c.orders_seen)
            << "song length " << c.song_length;
    }
}
