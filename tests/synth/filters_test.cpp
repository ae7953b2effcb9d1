// The filters over a target's previous content: resonator, band compressor, band waveshaper and
// swept filter.
#include "action_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

std::vector<double> sine(int length, double hz, double amplitude) {
    std::vector<double> samples(length);
    for (int n = 0; n < length; n++)
        samples[n] = amplitude * std::sin(2 * M_PI * hz * n / 44100);
    return samples;
}

// With the low-pass at position 1 (the Nyquist frequency) and the high-pass at position 0, the
// band between them is the whole signal, so the shaping acts on the input itself.
constexpr float WHOLE_BAND_LOW = 1;
constexpr float WHOLE_BAND_HIGH = 0;

TEST(BandCompressor, IsAPlainGainWhileTheBandStaysInsideFullScale) {
    ActionRun run;
    std::vector<double> input = sine(2000, 1000, 0.5);
    run.fill(2, input);
    // A curve that would change the band's level if the detector ever left 0.
    std::vector<double> out =
        run.run_one({0x50, 2, {1, 0.8f, 0.8f, 0.5f, 1.5f, 0, 0.1f, 1, 0.1f}, {0, 2}, {}});
    for (int n = 0; n < 2000; n++)
        EXPECT_NEAR(out[n], input[n] * 1.5, 1e-12) << "sample " << n;
    EXPECT_EQ(run.frame->band_compressor.detector, 0.0);
}

TEST(BandCompressor, AFullScaleBandSetsTheDetectorWhichHoldsWithHold1) {
    ActionRun run;
    std::vector<double> input(40, 0.5);
    input[10] = 1.5;
    run.fill(2, input);
    // The curve maps every level to 0.5, a gain of e^-3 once the detector holds 1.
    std::vector<double> out = run.run_one(
        {0x50, 2, {1, 1, WHOLE_BAND_LOW, WHOLE_BAND_HIGH, 2, 0, 0.5f, 1, 0.5f}, {0, 2}, {}});
    for (int n = 0; n < 40; n++) {
        double expected = n < 10 ? input[n] * 2 : std::exp(-3.0) * input[n] * 2;
        EXPECT_NEAR(out[n], expected, 1e-9) << "sample " << n;
    }
    EXPECT_EQ(run.frame->band_compressor.detector, 1.0);
}

TEST(BandWaveshaper, AnIdentityCurveKeepsTheBandAndLimitsItToFullScale) {
    ActionRun run;
    // 0.001 lies below the level scale's floor (e^-6) and passes unshaped.
    std::vector<double> input = {0.5, -0.25, 3, -2, 0.001, 0.9, -1};
    run.fill(2, input);
    std::vector<double> out =
        run.run_one({0x51, 2, {WHOLE_BAND_LOW, WHOLE_BAND_HIGH, 0.5f, 0, 0, 1, 1}, {0, 2}, {}});
    const std::vector<double> expected = {0.25, -0.125, 0.5, -0.5, 0.0005, 0.45, -0.5};
    for (size_t n = 0; n < input.size(); n++)
        EXPECT_NEAR(out[n], expected[n], 1e-12) << "sample " << n;
}

// Op 0x4e with damping and stiffness levels, and the three curves: input transfer (a),
// damping (b) and restoring force (c).
ActionSpec resonator(float damping, float stiffness, std::vector<float> a, std::vector<float> b,
                     std::vector<float> c) {
    ActionSpec action{0x4e,
                      2,
                      {damping, stiffness},
                      {0, uint8_t(a.size() / 2), uint8_t(b.size() / 2), uint8_t(c.size() / 2)},
                      {}};
    for (const auto* curve : {&c, &b, &a})
        action.floats.insert(action.floats.end(), curve->begin(), curve->end());
    return action;
}

TEST(Resonator, MassSpringCases) {
    const std::vector<float> identity = {0, 0, 1, 1};
    const std::vector<float> zero = {0, 0, 1, 0};
    const std::vector<float> one = {0, 1, 1, 1};
    struct Case {
        std::string name;
        std::vector<double> input;
        ActionSpec action;
        std::function<void(const std::vector<double>& in, const std::vector<double>& out)> check;
    };
    const std::vector<Case> cases = {
        {"silence stays silent when the force curve maps level 0 to 0",
         std::vector<double>(50, 0.0), resonator(0.5f, 0.5f, identity, identity, identity),
         [](auto&, auto& out) {
             for (double v : out)
                 EXPECT_EQ(v, 0.0);
         }},
        {"a force curve positive at level 0 pushes the mass from the first sample",
         std::vector<double>(50, 0.0),
         resonator(0.5f, 0.5f, identity, identity, {0, 0.5f, 1, 0.5f}),
         [](auto&, auto& out) {
             EXPECT_NE(out[0], 0.0);
             for (double v : out)
                 EXPECT_TRUE(std::isfinite(v));
         }},
        {"without force or damping the mass follows the input", sine(200, 300, 0.7),
         resonator(0, 0, identity, zero, zero),
         [](auto& in, auto& out) {
             for (size_t n = 0; n < in.size(); n++)
                 EXPECT_NEAR(out[n], in[n], 1e-12) << "sample " << n;
         }},
        {"full damping holds the mass at rest", sine(200, 300, 0.7),
         resonator(1, 0, identity, one, zero),
         [](auto&, auto& out) {
             for (double v : out)
                 EXPECT_EQ(v, 0.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionRun run;
        run.fill(2, c.input);
        c.check(c.input, run.run_one(c.action));
    }
}

// Op 0x59: high-pass when `high` is set; cut-off curve (a) and resonance curve (b).
ActionSpec sweep(bool high, std::vector<float> cutoff, std::vector<float> resonance) {
    ActionSpec action{0x59,
                      2,
                      {},
                      {uint8_t(high), uint8_t(cutoff.size() / 2), uint8_t(resonance.size() / 2)},
                      {}};
    action.floats.insert(action.floats.end(), resonance.begin(), resonance.end());
    action.floats.insert(action.floats.end(), cutoff.begin(), cutoff.end());
    return action;
}

TEST(FilterSweep, OpenFiltersPassTheInputClipped) {
    std::vector<double> input = sine(500, 3000, 0.6);
    input[100] = 1.5;
    input[101] = -1.7;
    for (bool high : {false, true}) {
        SCOPED_TRACE(high ? "high-pass at cut-off 0" : "low-pass at cut-off 1");
        ActionRun run;
        run.fill(2, input);
        std::vector<double> out = run.run_one(
            sweep(high, high ? std::vector<float>{0, 0, 1, 0} : std::vector<float>{0, 1, 1, 1},
                  {0, 0, 1, 0}));
        for (int n = 0; n < 500; n++)
            EXPECT_NEAR(out[n], std::clamp(input[n], -1.0, 1.0), 1e-9) << "sample " << n;
    }
}

TEST(FilterSweep, CutOffIsTheCurveToTheFourthPowerAlongTheBuffer) {
    // The cut-off curve stays at 1 (open) for the first tenth, then falls to 0.01^(1/4)
    // (f = 0.01, about 220 Hz): a 12 kHz tone passes at the start and is gone at the end.
    std::vector<double> input = sine(8000, 12000, 0.5);
    ActionRun run;
    run.fill(2, input);
    std::vector<double> out = run.run_one(sweep(
        false, {0, 1, 0.1f, 1, 0.5f, float(std::pow(0.01, 0.25)), 1, float(std::pow(0.01, 0.25))},
        {0, 0, 1, 0}));
    double start_peak = 0, end_peak = 0;
    for (int n = 200; n < 400; n++)
        start_peak = std::max(start_peak, std::fabs(out[n]));
    for (int n = 7000; n < 8000; n++)
        end_peak = std::max(end_peak, std::fabs(out[n]));
    EXPECT_GT(start_peak, 0.45);
    EXPECT_LT(end_peak, 0.005);
}

} // namespace
