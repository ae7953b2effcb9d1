// The envelope and the two-pole filters with their shared per-number history.
#include "synth/generators/envelope.h"
#include "synth/generators/synth_state.h"
#include "synth/generators/two_pole_filters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Envelope, AttackDecayAndRelease) {
    struct Case {
        double t, level;
    } cases[] = {{-1, 0.0},   {0, 0.0},    {220.5, 0.5}, {441, 1.0},
                 {882, 0.75}, {1323, 0.5}, {11323, 0.25}};
    for (auto c : cases)
        EXPECT_NEAR(synth_envelope(10, 20, 0.5, 0.5, c.t), c.level, 1e-12) << c.t;
}

TEST(Envelope, WithoutAttackAndDecayOnlyTheReleaseRemains) {
    for (double t : {0.0, 1.0, 5000.0, 10000.0, 34567.0}) {
        EXPECT_EQ(synth_envelope(0, 0, 1, 0.5, t), std::pow(0.5, t * 0.0001)) << t;
    }
}

TEST(Envelope, ZeroBaseAndZeroSustain) {
    // Base 0: the sustain level exactly at the decay's end (0^0 = 1), silence afterwards.
    EXPECT_EQ(synth_envelope(0, 10, 0.5, 0.0, 441), 0.5);
    EXPECT_EQ(synth_envelope(0, 10, 0.5, 0.0, 442), 0.0);
    // Sustain 0: a triangle ending at attack + decay.
    EXPECT_EQ(synth_envelope(10, 10, 0.0, 0.9, 441 + 220.5), 0.5);
    EXPECT_EQ(synth_envelope(10, 10, 0.0, 0.9, 882), 0.0);
}

class TwoPole : public ::testing::Test {
  protected:
    SynthState state{};
};

TEST_F(TwoPole, LowPassStepResponse) {
    // Cut-off at half the Nyquist frequency without resonance: a = 1 / (2 + 1.4142135623).
    const double expected[] = {0.2928932, 0.8786797, 1.1213203, 1.0208153};
    for (double e : expected)
        EXPECT_NEAR(synth_lowpass2(state, 4, 1.0, 0.5, 0.0), e, 1e-7);
}

TEST_F(TwoPole, OpenFiltersPassTheSignal) {
    // A low-pass at or above the Nyquist frequency, and a high-pass at 0, pass the input.
    const double signal[] = {0.3, -0.7, 1.0, 0.25, -0.125, 0.0, 0.5};
    for (double f : {1.0, 3.0}) {
        synth_state_reset(state);
        for (double x : signal)
            EXPECT_NEAR(synth_lowpass2(state, 0, x, f, 0.0), x, 1e-12) << f;
    }
    synth_state_reset(state);
    for (double x : signal)
        EXPECT_NEAR(synth_highpass2(state, 0, x, 0.0, 0.3), x, 1e-12);
}

TEST_F(TwoPole, HighPassBlocksDirectCurrent) {
    double y = 0;
    for (int i = 0; i < 20000; i++)
        y = synth_highpass2(state, 1, 1.0, 0.01, 0.0);
    EXPECT_NEAR(y, 0.0, 1e-9);
}

TEST_F(TwoPole, ResonancePeaksAtTheCutOff) {
    // A resonant low-pass rings above its input after a step; without resonance the
    // overshoot of the Butterworth-like section stays small.
    auto peak = [&](double q) {
        synth_state_reset(state);
        double top = 0;
        for (int i = 0; i < 2000; i++)
            top = std::max(top, synth_lowpass2(state, 0, 1.0, 0.05, q));
        return top;
    };
    EXPECT_LT(peak(0.0), 1.05);
    EXPECT_GT(peak(0.9), 1.5);
}

TEST_F(TwoPole, LowAndHighPassOfOneNumberShareTheirHistory) {
    double hp = synth_highpass2(state, 3, 1.0, 0.2, 0.0);
    // The low-pass sees the high-pass's input as x[n-1] and its output as y[n-1].
    EXPECT_EQ(state.filter_in1[3], 1.0);
    EXPECT_EQ(state.filter_out1[3], hp);
    double lp = synth_lowpass2(state, 3, 0.5, 0.2, 0.0);
    EXPECT_EQ(state.filter_in2[3], 1.0);
    EXPECT_EQ(state.filter_out2[3], hp);
    EXPECT_EQ(state.filter_out1[3], lp);
    synth_state_reset(state);
    EXPECT_NE(synth_lowpass2(state, 3, 0.5, 0.2, 0.0), lp); // a fresh history gives another value
}

TEST_F(TwoPole, FactorsFollowEveryChangeOfTypeCutOffAndResonance) {
    // Filter 5 is first driven (with silence, so its history stays zero) by another type,
    // cut-off or resonance; its next output must equal that of filter 6 with no such past.
    struct Case {
        bool high_before;
        double f_before, q_before;
        bool high;
        double f, q;
    } cases[] = {{false, 0.2, 0.0, true, 0.2, 0.0},
                 {true, 0.2, 0.0, false, 0.2, 0.0},
                 {false, 0.2, 0.0, false, 0.3, 0.0},
                 {false, 0.2, 0.0, false, 0.2, 0.5},
                 {true, 0.7, 0.1, true, 0.7, 0.1}};
    for (const Case& c : cases) {
        synth_state_reset(state);
        state.filter_sections[6] = {};
        auto filter = [&](bool high, int k, double x, double f, double q) {
            return high ? synth_highpass2(state, k, x, f, q) : synth_lowpass2(state, k, x, f, q);
        };
        filter(c.high_before, 5, 0.0, c.f_before, c.q_before);
        filter(c.high, 6, 0.0, c.f, c.q);
        for (double x : {1.0, -0.5, 0.25}) {
            EXPECT_EQ(filter(c.high, 5, x, c.f, c.q), filter(c.high, 6, x, c.f, c.q));
        }
    }
}

TEST_F(TwoPole, ASecondPassWithTheFactorsOfAnotherNumberIsThatSectionOnItsOwnHistory) {
    // Filters 2 and 3 run again with the factors of 0 and 1, whose cut-offs change every
    // sample; filters 12 and 13 compute the same sections themselves.
    for (int n = 0; n < 50; n++) {
        double x = std::sin(n * 0.7);
        double f = 0.05 + n * 0.01;
        double high = synth_highpass2(state, 0, x, f, 0.3);
        double low = synth_lowpass2(state, 1, high, f * 0.5, 0.3);
        double twice = synth_twopole_again(state, 3, 1, synth_twopole_again(state, 2, 0, low));
        double computed = synth_lowpass2(state, 13, synth_highpass2(state, 12, low, f, 0.3),
                                         f * 0.5, 0.3);
        ASSERT_EQ(twice, computed) << n;
    }
}

TEST_F(TwoPole, NegativeOrUndefinedCutOffClosesTheFilter) {
    // The cut-off is clamped at 0, where the high-pass is open.
    EXPECT_EQ(synth_highpass2(state, 0, 0.75, -2.0, 0.0), 0.75);
    EXPECT_EQ(synth_highpass2(state, 1, 0.75, NAN, 0.0), 0.75);
}

} // namespace
