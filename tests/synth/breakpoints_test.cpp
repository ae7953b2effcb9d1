// Breakpoint lookups: linear, signed, stepped, blurred and smooth, at points, between them and
// outside them.
#include "synth/generators/breakpoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Table {
    std::vector<double> x, y;
    Table(std::initializer_list<std::pair<double, double>> points) {
        for (auto [px, py] : points) {
            x.push_back(px);
            y.push_back(py);
        }
    }
    int n() const { return static_cast<int>(x.size()); }
};

struct Lookup {
    double x, expected;
};

TEST(BreakpointLinear, VerticalStepsAndFlatEnds) {
    Table t{{0, 0}, {0, 1}, {0.5, 1}, {1, 0}};
    const Lookup cases[] = {{0, 0}, {0.25, 1}, {0.75, 0.5}, {-3, 0}, {7, 0}, {1, 0}, {0.5, 1}};
    for (auto c : cases)
        EXPECT_EQ(synth_breakpoint_linear(t.x.data(), t.y.data(), t.n(), c.x), c.expected) << c.x;
    EXPECT_EQ(synth_breakpoint_linear(t.x.data(), t.y.data(), t.n(), NAN),
              0.0); // search stops at 0
}

TEST(BreakpointLinear, InterpolatesInTheWrittenOrder) {
    Table t{{0.1, 2}, {0.7, -4}};
    double x = 0.3;
    double expected = ((0.7 - x) * 2 + (x - 0.1) * -4) / (0.7 - 0.1);
    EXPECT_EQ(synth_breakpoint_linear(t.x.data(), t.y.data(), 2, x), expected);
}

TEST(BreakpointLinear, EmptyTableAnswersTheFirstY) {
    double x[1] = {0.5}, y[1] = {0.125};
    EXPECT_EQ(synth_breakpoint_linear(x, y, 0, 0.9), 0.125);
    EXPECT_EQ(synth_breakpoint_step(x, y, -1, 0.9), 0.125);
    EXPECT_EQ(synth_breakpoint_smooth(x, y, 0, 0.9), 0.125);
}

TEST(BreakpointSigned, MirrorsNegativeInputs) {
    Table t{{0, 0}, {1, 0.5}};
    EXPECT_EQ(synth_breakpoint_signed(t.x.data(), t.y.data(), 2, 0.5), 0.25);
    EXPECT_EQ(synth_breakpoint_signed(t.x.data(), t.y.data(), 2, -0.5), -0.25);
    EXPECT_EQ(synth_breakpoint_signed(t.x.data(), t.y.data(), 2, -3.0), -0.5);
}

TEST(BreakpointStep, HoldsTheLastPointStrictlyBelow) {
    Table t{{0, 5}, {0.5, 7}, {1, 9}};
    const Lookup cases[] = {{0, 5}, {0.5, 5}, {0.51, 7}, {1, 7}, {2, 9}, {-1, 5}};
    for (auto c : cases)
        EXPECT_EQ(synth_breakpoint_step(t.x.data(), t.y.data(), t.n(), c.x), c.expected) << c.x;
}

TEST(BreakpointBlur, ZeroWidthIsTheWrappedLinearLookup) {
    Table t{{0, 0}, {0.25, 1}, {0.5, -1}, {1, 0.5}};
    for (double a : {0.0, 0.1, 0.3, 0.75, 1.6, -0.2}) {
        double wrapped = a - std::floor(a);
        EXPECT_NEAR(synth_breakpoint_blur(t.x.data(), t.y.data(), t.n(), a, 0.0),
                    synth_breakpoint_linear(t.x.data(), t.y.data(), t.n(), wrapped), 1e-15)
            << a;
    }
}

TEST(BreakpointBlur, AveragesTwentyTapsFromMinusWidthToJustBelowPlusWidth) {
    // On a ramp y = x the taps at a + i * b / 10 (i = -10..9) average to a - b / 20.
    Table ramp{{0, 0}, {1, 1}};
    EXPECT_NEAR(synth_breakpoint_blur(ramp.x.data(), ramp.y.data(), 2, 0.5, 0.2), 0.49, 1e-15);
    // Taps that cross the cycle's start wrap to its end: at a = 0.05 the taps run from -0.15
    // to 0.23 in steps of 0.02; the eight negative ones read 0.85..0.99 (sum 7.36), the twelve
    // others 0.01..0.23 (sum 1.44).
    EXPECT_NEAR(synth_breakpoint_blur(ramp.x.data(), ramp.y.data(), 2, 0.05, 0.2),
                (7.36 + 1.44) * 0.05, 1e-12);
}

TEST(BreakpointSmooth, TwoPointTableFollowsTheAlgorithmsSteps) {
    // Strictly between, and at exactly the second point's x, a two-point table gives ys[0].
    Table t{{0.2, 3}, {0.8, 5}};
    const Lookup cases[] = {{0.2, 3}, {0.5, 3}, {0.79, 3}, {0.8, 3}, {0.1, 3}, {0.9, 5}};
    for (auto c : cases)
        EXPECT_EQ(synth_breakpoint_smooth(t.x.data(), t.y.data(), 2, c.x), c.expected) << c.x;
}

TEST(BreakpointSmooth, PassesThroughEveryPointAndIsContinuous) {
    Table t{{0, 0}, {0.25, 1}, {0.5, -0.5}, {0.75, 0.25}, {1, 0}};
    for (int i = 0; i < t.n(); i++) {
        EXPECT_NEAR(synth_breakpoint_smooth(t.x.data(), t.y.data(), t.n(), t.x[i]), t.y[i], 1e-15)
            << i;
    }
    double previous = synth_breakpoint_smooth(t.x.data(), t.y.data(), t.n(), 0.0);
    for (int k = 1; k <= 1000; k++) {
        double v = synth_breakpoint_smooth(t.x.data(), t.y.data(), t.n(), k / 1000.0);
        EXPECT_LT(std::fabs(v - previous), 0.02) << k;
        previous = v;
    }
}

TEST(BreakpointSmooth, InnerSlopeIsTheMeanOfItsNeighbours) {
    // Points (0,0) (1,1) (2,3): slopes 1 and 2 meet at x = 1, where the smooth slope is 1.5.
    Table t{{0, 0}, {1, 1}, {2, 3}};
    double h = 1e-6;
    double slope = (synth_breakpoint_smooth(t.x.data(), t.y.data(), 3, 1 + h) -
                    synth_breakpoint_smooth(t.x.data(), t.y.data(), 3, 1 - h)) /
                   (2 * h);
    EXPECT_NEAR(slope, 1.5, 1e-4);
}

TEST(BreakpointSmooth, MidpointBlendsTheNeighbouringLines) {
    // Table (0,0) (1,1) (2,3) at x = 1.5: L = 2; the previous line (through 0,0 and 1,1)
    // gives 1.5, the wrapped next line (from (2,3) towards ys[0] over the first segment's
    // width) gives 3 + (1.5 - 2) * (0 - 3) / 1 = 4.5; result (0.5 * 1.5 + 0.5 * 4.5 + 2) / 2.
    Table t{{0, 0}, {1, 1}, {2, 3}};
    EXPECT_DOUBLE_EQ(synth_breakpoint_smooth(t.x.data(), t.y.data(), 3, 1.5), 2.5);
    // At x = 0.5 (i = 1): the previous line is the last segment moved to end at 0, from
    // (-1, 1) to (0, 0): -0.5; the next line through (1,1),(2,3) gives 0; L = 0.5.
    EXPECT_DOUBLE_EQ(synth_breakpoint_smooth(t.x.data(), t.y.data(), 3, 0.5), 0.125);
}

} // namespace
