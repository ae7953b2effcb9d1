// Clipping, smoothstep and the logarithmic level curves, including their edges and NaN.
#include "synth/generators/curves.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One row of the exact-value table: a label printed on failure, the curve under test, its input
// and the result it must give exactly.
struct Case {
    const char* name;
    double (*f)(double);
    double x;
    double expected;
};

TEST(Curves, ExactValues) {
    const double e = std::exp(1.0);
    const Case cases[] = {
        {"clip above", synth_clip, 1.5, 1.0},
        {"clip at -1", synth_clip, -1.0, -1.0},
        {"clip below", synth_clip, -7.0, -1.0},
        {"clip inside", synth_clip, 0.25, 0.25},
        {"clip NaN", synth_clip, NAN, -1.0},
        {"smoothstep middle", synth_smoothstep, 0.5, 0.5},
        {"smoothstep quarter", synth_smoothstep, 0.25, 0.15625},
        {"smoothstep above", synth_smoothstep, 2.0, 1.0},
        {"smoothstep below", synth_smoothstep, -1.0, 0.0},
        {"smoothstep NaN", synth_smoothstep, NAN, 0.0},
        {"log9 of 1", synth_log_curve9, 1.0, 1.0},
        {"log9 above 1", synth_log_curve9, 5.0, 1.0},
        {"log9 of -1", synth_log_curve9, -1.0, 0.0},
        {"log9 below the floor", synth_log_curve9, 1e-6, 0.0},
        {"log9 of 0.001", synth_log_curve9, 0.001, (std::log(0.001) + 9) * (1.0 / 9.0)},
        {"log9 NaN", synth_log_curve9, NAN, 0.0},
        {"log6 of 2", synth_log_curve6, 2.0, 1.0},
        {"log6 of e^-3", synth_log_curve6, std::exp(-3.0), (std::log(std::exp(-3.0)) + 6) / 6},
        {"exp9 of 0", synth_exp_curve9, 0.0, 0.0},
        {"exp9 of -0.5", synth_exp_curve9, -0.5, std::exp(-13.5)},
        {"exp9 of 1", synth_exp_curve9, 1.0, 1.0},
        {"exp9 of 2", synth_exp_curve9, 2.0, std::exp(9.0)},
        {"exp6 of -0.5", synth_exp_curve6, -0.5, 0.0},
        {"exp6 of 1", synth_exp_curve6, 1.0, 1.0},
        {"exp6 of 0.5", synth_exp_curve6, 0.5, std::exp(-3.0)},
        {"signed exp6 of -1", synth_signed_exp_curve6, -1.0, -1.0},
        {"signed log9 of -1", synth_signed_log_curve9, -1.0, -1.0},
        {"signed log6 of -e^-3", synth_signed_log_curve6, -std::exp(-3.0),
         -synth_log_curve6(std::exp(-3.0))},
        {"signed exp9 of -0.5", synth_signed_exp_curve9, -0.5, -std::exp(-4.5)},
        {"signed exp9 of 0.5", synth_signed_exp_curve9, 0.5, std::exp(-4.5)},
    };
    // EXPECT_EQ asks for the same bits, so each expected value is written in the curve's own
    // arithmetic, e.g. log9 of 0.001 as (log x + 9) * (1 / 9), not as a division by 9.
    for (const Case& c : cases)
        EXPECT_EQ(c.f(c.x), c.expected) << c.name;
    // A check on the formula's size: log(0.001) is about -6.9078, plus 9 gives 2.0922, and a ninth
    // of that is about 0.2325.
    EXPECT_NEAR(synth_log_curve9(0.001), 0.2325, 1e-4);
    // e^-9 is where the level scale reaches zero: its log is -9 and adding 9 leaves 0, up to
    // rounding.
    EXPECT_NEAR(synth_log_curve9(std::exp(-9.0)), 0.0, 1e-15);
    (void)e;
}

// Negative zero equals 0.0 under EXPECT_EQ, so only the signbit check shows that NaN comes out as
// -0.
TEST(Curves, SignedCurvesGiveNegativeZeroForNaN) {
    for (auto f : {synth_signed_log_curve9, synth_signed_exp_curve9, synth_signed_log_curve6,
                   synth_signed_exp_curve6}) {
        double v = f(NAN);
        EXPECT_EQ(v, 0.0);
        EXPECT_TRUE(std::signbit(v));
    }
}

// exp9(x) is e^(9(x - 1)), so exp9(0.5) = e^-4.5 and log9 gives back (-4.5 + 9) / 9 = 0.5; levels
// stay inside (0, 1], where neither curve clips.
TEST(Curves, LevelScalesInvertEachOther) {
    for (double level : {0.1, 0.35, 0.5, 0.8, 1.0}) {
        EXPECT_NEAR(synth_log_curve9(synth_exp_curve9(level)), level, 1e-15) << level;
        EXPECT_NEAR(synth_log_curve6(synth_exp_curve6(level)), level, 1e-15) << level;
    }
}

} // namespace
