// Delay lines, random walks and comb stages, on delay lines that live for the test.
#include "synth/generators/combs.h"
#include "synth/generators/delay_lines.h"
#include "synth/generators/oscillators.h"
#include "synth/generators/random_walks.h"
#include "synth/generators/synth_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace {

// One block holds every delay line back to back; SetUp points each state line at its own slice, so
// the block must outlive any use of the state.
class DelayLines : public ::testing::Test {
  protected:
    std::vector<double> memory = std::vector<double>(DELAY_LINE_COUNT * DELAY_LINE_LENGTH);
    // Braces zero the write position, walks, phases and filter memories before each test.
    SynthState state{};
    void SetUp() override {
        for (int k = 0; k < DELAY_LINE_COUNT; k++) {
            state.delay_lines[k] = memory.data() + k * DELAY_LINE_LENGTH;
        }
    }
    // Moves the write position that every line shares one sample on.
    void advance() { synth_delay_advance(state); }
};

TEST_F(DelayLines, ReadsBehindTheWritePositionWithInterpolation) {
    // A delay d reads position 500 - d: d = 0.5 lies halfway between 8 at 500 and 4 at 499, giving
    // 6; negative and NaN delays read as 0, and 100000 is capped at 89999, which lands on 501.
    state.delay_pos = 500;
    state.delay_lines[2][499] = 4.0;
    state.delay_lines[2][500] = 8.0;
    state.delay_lines[2][400] = -1.0;
    state.delay_lines[2][501] = 3.0; // written 89999 samples ago
    struct Case {
        double delay, value;
    } cases[] = {{0, 8.0},  {0.5, 6.0}, {1, 4.0},     {100, -1.0},
                 {-7, 8.0}, {NAN, 8.0}, {89999, 3.0}, {100000, 3.0}};
    for (auto c : cases)
        EXPECT_EQ(synth_delay_read(state, 2, c.delay), c.value) << c.delay;
}

TEST_F(DelayLines, ReadWrapsAroundTheRing) {
    // Position 3 minus delay 5 is -2, which wraps to the ring's second-last slot; the write then
    // goes to slot 3, where delay 0 reads it back.
    state.delay_pos = 3;
    state.delay_lines[5][DELAY_LINE_LENGTH - 2] = 10.0;
    EXPECT_EQ(synth_delay_read(state, 5, 5), 10.0);
    synth_delay_write(state, 5, 2.5);
    EXPECT_EQ(state.delay_lines[5][3], 2.5);
    EXPECT_EQ(synth_delay_read(state, 5, 0), 2.5);
}

TEST_F(DelayLines, ReadIsTheRingsCyclicReadToTheBit) {
    // The read takes a short way round the ring; it must give what the general cyclic table
    // read gives at the same position, bit for bit, wherever the write position stands.
    double* line = state.delay_lines[4];
    // A pattern that never repeats, so a wrong index or a wrong interpolation weight changes the
    // bits.
    for (int i = 0; i < DELAY_LINE_LENGTH; i++)
        line[i] = std::sin(i * 0.61) + i * 1e-5;
    const int positions[] = {0, 1, 2, 45000, 89998, 89999};
    const double delays[] = {0,       1e-300, 1e-12,  0.25,      0.5,       1,
                             1.75,    2.5,    88.2,   12345.678, 44999.999, 89998.0000001,
                             89998.5, 89999,  123456, -3,        NAN,       INFINITY};
    for (int position : positions) {
        state.delay_pos = position;
        for (double delay : delays) {
            // Mirrors the read's clamp: !(delay >= 0) sends negatives and NaN to 0, and min caps
            // large and infinite delays at 89999.
            double clamped = !(delay >= 0) ? 0.0 : std::min(delay, 89999.0);
            double expected = synth_table_read_cyclic(line, DELAY_LINE_LENGTH, position - clamped);
            double got = synth_delay_read(state, 4, delay);
            // memcmp compares the bit patterns, so it also tells -0 from 0 and one rounding step
            // from another.
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
                << "position " << position << " delay " << delay << ": " << got << " vs "
                << expected;
        }
    }
}

TEST_F(DelayLines, ResetClearsLinesButKeepsThePosition) {
    state.delay_pos = 1234;
    synth_delay_write(state, 15, 1.0);
    state.walk[3] = 7;
    state.phase[19] = 0.5;
    state.filter_out2[29] = 2.0;
    // Reset zeroes the lines, walks, phases and filter memories but leaves delay_pos where it was.
    synth_state_reset(state);
    EXPECT_EQ(state.delay_lines[15][1234], 0.0);
    EXPECT_EQ(state.delay_pos, 1234);
    EXPECT_EQ(state.walk[3], 0);
    EXPECT_EQ(state.phase[19], 0.0);
    EXPECT_EQ(state.filter_out2[29], 0.0);
}

TEST_F(DelayLines, WrappedWalkStaysBelowOneAndStartsNextToZero) {
    // One step of +1 or -1 over a range of 100 gives 0.01, or wraps to 99 / 100 = 0.99.
    double first = synth_walk_wrapped(state, 0, 100);
    EXPECT_TRUE(first == 0.01 || first == 0.99) << first;
    for (int i = 0; i < 20000; i++) {
        double v = synth_walk_wrapped(state, 0, 100);
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
    }
}

// With range 5 the walk sits on the grid steps 0..5, read as step / 5.
TEST_F(DelayLines, ClampedWalkTakesOnlyItsGridValues) {
    std::set<double> seen;
    for (int i = 0; i < 5000; i++)
        seen.insert(synth_walk_clamped(state, 1, 5));
    EXPECT_EQ(seen, (std::set<double>{0.0, 0.2, 0.4, 0.6, 0.8, 1.0}));
}

TEST_F(DelayLines, ClampedWalkRestsAtZeroAfterADownStep) {
    // Find a seed whose first draw steps down (below 16384): the walk stays at 0.
    uint32_t seed = 0;
    // Ends as soon as a seed's first draw falls below 16384.
    for (;; seed++) {
        synth_srand(state, seed);
        if (synth_rand(state) < 16384) break;
    }
    synth_srand(state, seed);
    EXPECT_EQ(synth_walk_clamped(state, 4, 5), 0.0);
    EXPECT_EQ(state.walk[4], 0);
}

TEST_F(DelayLines, WalksDrawOnceAndStepBothWaysEqually) {
    // Each call takes one draw; the steps follow the draws: 16384 and above step up.
    synth_srand(state, 77);
    std::vector<int> draws;
    for (int i = 0; i < 200; i++)
        draws.push_back(synth_rand(state));
    synth_srand(state, 77);
    int position = 0;
    for (int draw : draws) {
        // Adding 1000 before the % keeps a step below 0 at 999 rather than -1.
        position += draw >= 16384 ? 1 : -1;
        position = (1000 + position) % 1000;
        EXPECT_EQ(synth_walk_wrapped(state, 2, 1000), position / 1000.0);
    }
}

TEST_F(DelayLines, EmptyRangeLeavesTheWalkAtZero) {
    // With range 0 neither walk moves, so walk 0 stays at 0.
    EXPECT_EQ(synth_walk_wrapped(state, 0, 0), 0.0);
    EXPECT_EQ(synth_walk_clamped(state, 1, 0), 0.0);
    EXPECT_EQ(state.walk[0], 0);
}

TEST_F(DelayLines, CombWithoutFeedbackWritesItsInputAndReturnsZero) {
    EXPECT_EQ(synth_comb(state, 3, 0.75, 10, 0.0), 0.0);
    EXPECT_EQ(state.delay_lines[3][0], 0.75);
}

TEST_F(DelayLines, CombFeedsBackInvertedAndReturnsTheDelayedPartScaled) {
    // An impulse through a comb of delay 4 and gain 0.5: the line holds 1, -0.5, 0.25 at
    // samples 0, 4, 8 and the output is (1 / g - 1) * g * line, that is 0.5 * line delayed.
    std::vector<double> out;
    for (int n = 0; n < 9; n++) {
        // The position advances after each call, so each sample's reads and writes move on along
        // the line.
        out.push_back(synth_comb(state, 6, n == 0 ? 1.0 : 0.0, 4, 0.5));
        advance();
    }
    EXPECT_EQ(out, (std::vector<double>{0, 0, 0, 0, 0.5, 0, 0, 0, -0.25}));
}

// Only state changes and a finite output are checked, not the values.
TEST_F(DelayLines, ModulatedCombMovesItsWalkAndFilterAndWritesItsLine) {
    double y = 0;
    for (int n = 0; n < 100; n++) {
        y = synth_modulated_comb(state, 12, 3, n == 0 ? 1.0 : 0.0, 20.0, 2000.0, 50.0, 0.2);
        advance();
    }
    EXPECT_NE(state.walk[12], 0);        // walk 12 moved
    EXPECT_NE(state.filter_out1[12], 0); // filter 12 smoothed it
    EXPECT_NE(state.delay_lines[3][0], 0.0);
    EXPECT_TRUE(std::isfinite(y));
}

} // namespace
