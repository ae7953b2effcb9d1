// Tables built before an action's loop: op 0x86's harmonics and wave table, and op 0x0f's FIR
// kernel over the fixed crossover bands.
#include "action_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

namespace {

constexpr double TWO_PI = 6.283185307179586;

// An op 0x86 action of 44 samples at note 57 with the given float parameters 1..6, roll-off
// mode and spectral envelope points.
ActionSpec wave_action(std::vector<float> params, int mode, std::vector<float> points) {
    ActionSpec action{0x86, 1, {0.001f}, {57, uint8_t(points.size() / 2), uint8_t(mode)}, {}};
    action.floats.insert(action.floats.end(), params.begin(), params.end());
    action.floats.insert(action.floats.end(), points.begin(), points.end());
    return action;
}

const std::vector<float> FLAT_ENVELOPE = {0, 1, 1, 1};
constexpr int NO_ROLL_OFF = 9;

double amplitude(const HarmonicPair& h) {
    return std::hypot(h.cos_amp, h.sin_amp);
}

// Harmonic k contributes A sin(2 pi k x + phase): cos_amp = A sin(phase), sin_amp = A cos(phase).
double phase_of(const HarmonicPair& h) {
    return std::atan2(h.cos_amp, h.sin_amp);
}

double wrapped_difference(double a, double b) {
    return std::remainder(a - b, TWO_PI);
}

TEST(WaveTable, RollOffModesWeightTheHarmonics) {
    struct Case {
        int mode;
        std::function<double(int)> weight;
    };
    const std::vector<Case> cases = {
        {0, [](int) { return 0.15; }},
        {1, [](int k) { return 0.5 / k; }},
        {2, [](int k) { return 1.0 / (k * k); }},
        {3, [](int k) { return 1 / std::log(100.0 * (k - 1) + 10); }},
        {4, [](int) { return 1.0; }},
        {255, [](int) { return 1.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        ActionRun run;
        run.run_one(wave_action({0.8f, 0, 0, 0, 0, 0}, c.mode, FLAT_ENVELOPE));
        for (int k : {1, 2, 10, 63}) {
            // Ordered phases with slope 0: every harmonic is a sine of amplitude 0.8f * weight.
            EXPECT_DOUBLE_EQ(run.frame->harmonic[k].sin_amp, double(0.8f) * c.weight(k))
                << "k " << k;
            EXPECT_EQ(run.frame->harmonic[k].cos_amp, 0.0) << "k " << k;
        }
        EXPECT_EQ(run.frame->harmonic[0].sin_amp, 0.0);
        EXPECT_EQ(run.frame->harmonic[0].cos_amp, 0.0);
    }
}

TEST(WaveTable, PhasesBlendTheOrderedSlopeWithTheGeneratorsFirstValues) {
    struct Case {
        float slope, randomness;
    };
    for (Case c : {Case{0.5f, 0}, Case{0, 1}, Case{0.25f, 0.5f}, Case{0.3f, 1}}) {
        SCOPED_TRACE("slope " + std::to_string(c.slope) + " randomness " +
                     std::to_string(c.randomness));
        ActionRun run;
        run.run_one(wave_action({1, c.slope, c.randomness, 0, 0, 0}, NO_ROLL_OFF, FLAT_ENVELOPE));
        for (int k = 1; k < HARMONIC_COUNT; k++) {
            // Harmonic k takes the generator's k-th value after the action's reseeding.
            double r = random_between(nth_random(k - 1), 0.0, 1.0);
            double expected = r * c.randomness * TWO_PI + (1 - c.randomness) * k * c.slope * M_PI;
            EXPECT_NEAR(wrapped_difference(phase_of(run.frame->harmonic[k]), expected), 0, 1e-9)
                << "k " << k;
            EXPECT_NEAR(amplitude(run.frame->harmonic[k]), 1.0, 1e-12) << "k " << k;
        }
    }
}

TEST(WaveTable, CombGateAndSpectralEnvelopeShapeTheAmplitudes) {
    struct Case {
        std::string name;
        float depth, density, offset;
        std::vector<float> envelope;
        std::function<double(int v, double s)> amplitude; // v = 5k - 3, s = the gate's sine
    };
    const std::vector<Case> cases = {
        {"depth 1 gives (1 + s) / 2", 1, 0.3f, 0.1f, FLAT_ENVELOPE,
         [](int, double s) { return (1 + s) / 2; }},
        {"depth 2 gives |s|", 2, 0.7f, 0.25f, FLAT_ENVELOPE,
         [](int, double s) { return std::fabs(s); }},
        {"depth 0.5 keeps the gate within [0.5, 1]", 0.5f, 0.3f, 0, FLAT_ENVELOPE,
         [](int, double s) { return s * 0.25 + 0.75; }},
        {"the envelope is read at (5k - 3) / 320",
         0,
         0,
         0,
         {0, 0, 1, 1},
         [](int v, double) { return v / 320.0; }},
        {"a rising envelope times a half-depth gate",
         1,
         0.5f,
         0,
         {0, 0, 1, 2},
         [](int v, double s) { return (1 + s) / 2 * (2 * v / 320.0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionRun run;
        run.run_one(wave_action({1, 0, 0, c.depth, c.density, c.offset}, NO_ROLL_OFF, c.envelope));
        for (int k = 1; k < HARMONIC_COUNT; k++) {
            int v = 5 * k - 3;
            double s = std::sin(TWO_PI * (v * double(c.density) * 0.1 + double(c.offset)));
            EXPECT_NEAR(amplitude(run.frame->harmonic[k]), c.amplitude(v, s), 1e-9) << "k " << k;
        }
    }
}

TEST(WaveTable, OneHarmonicGivesOneSineCycleLeadingByOneEntryAndThePlayerFollowsTheNote) {
    ActionRun run;
    // An envelope that is 1 at harmonic 1 (x = 2/320) and 0 from harmonic 2 (x = 7/320) on.
    std::vector<double> out = run.run_one(
        wave_action({0.5f, 0, 0, 0, 0, 0}, NO_ROLL_OFF, {0, 1, 0.0078125f, 1, 0.015625f, 0, 1, 0}));
    const double* table = run.frame->wave_table;
    for (int i = 0; i < WAVE_TABLE_LENGTH; i++)
        EXPECT_NEAR(table[i], 0.5 * std::sin(TWO_PI * (i + 1) / 128), 1e-12) << "entry " << i;
    // Note 57 is 440 Hz; the table's lead and its linear interpolation stay within 1e-3.
    ASSERT_EQ(out.size(), 44u);
    for (int n = 0; n < 44; n++) {
        double phase = std::fmod(440.0 * n / 44100, 1.0);
        EXPECT_NEAR(out[n], 0.5 * std::sin(TWO_PI * (phase + 1 / 128.0)), 1e-3) << "sample " << n;
    }
}

TEST(WaveTable, AnEmptyEnvelopeReadsTheFirstYOfTheCurveLeftByEarlierActions) {
    ActionRun run;
    ActionSpec earlier = wave_action({1, 0, 0, 0, 0, 0}, NO_ROLL_OFF, {0, 0.3f, 1, 0.9f});
    ActionSpec empty = wave_action({1, 0, 0, 0, 0, 0}, NO_ROLL_OFF, {});
    run.run({earlier, empty});
    for (int k = 1; k < HARMONIC_COUNT; k++)
        EXPECT_DOUBLE_EQ(run.frame->harmonic[k].sin_amp, double(0.3f)) << "k " << k;
}

TEST(WaveTable, RendersTheSameBeforeAndAfterTheNoteSequencer) {
    // The table's build and the sequencer's row check work with values that last one action:
    // in either order, each renders what it renders alone.
    ActionSpec wave = wave_action({1, 0.3f, 0.4f, 0.8f, 0.37f, 0.11f}, 1, {0, 1, 1, 0.2f});
    // Two channels, four rows at speed 3 and tempo 400; notes at rows 0 and 2 play slot 2.
    std::vector<uint8_t> notes = {2, 4, 3};
    notes.resize(3 + 2 * 4 * 5, 0);
    const uint8_t row0[] = {60, 2, 0}, row2[] = {55, 2, 50};
    std::copy(std::begin(row0), std::end(row0), notes.begin() + 3);
    std::copy(std::begin(row2), std::end(row2), notes.begin() + 3 + (2 * 2 + 1) * 5);
    ActionSpec sequence{0x07, 5, {}, notes, {400}};
    auto render = [](const std::vector<ActionSpec>& actions) {
        ActionRun run;
        std::vector<double> source(2000);
        for (size_t n = 0; n < source.size(); n++)
            source[n] = std::sin(0.07 * n);
        run.fill(2, source);
        run.run(actions);
        return std::pair{run.slot(1), run.slot(5)};
    };
    std::vector<double> wave_alone = render({wave}).first;
    std::vector<double> sequence_alone = render({sequence}).second;
    ASSERT_EQ(wave_alone.size(), 44u);
    ASSERT_EQ(sequence_alone.size(), 3307u);
    auto [wave_first, sequence_second] = render({wave, sequence});
    auto [wave_second, sequence_first] = render({sequence, wave});
    EXPECT_EQ(wave_first, wave_alone);
    EXPECT_EQ(wave_second, wave_alone);
    EXPECT_EQ(sequence_first, sequence_alone);
    EXPECT_EQ(sequence_second, sequence_alone);
}

// The equaliser's kernel from ten region levels (lowest region first).
const double* eq_kernel_for(ActionRun& run, std::vector<float> levels) {
    run.fill(1, std::vector<double>(300, 0.1));
    run.run_one({0x0f, 1, levels, {}, {}});
    return run.frame->eq_kernel;
}

double gain_of_level(double level) {
    return std::pow(10.0, (level - 200) / 100) - 0.01;
}

TEST(EqualiserKernel, EqualLevelsOf200GiveTheSingleCentreTap) {
    ActionRun run;
    const double* kernel = eq_kernel_for(run, std::vector<float>(10, 200));
    for (int i = 0; i < EQ_KERNEL_TAPS; i++)
        EXPECT_EQ(kernel[i], i == EQ_KERNEL_CENTRE ? 0.99 : 0.0) << "tap " << i;
    for (double v : run.slot(1))
        EXPECT_EQ(v, 0.1 * 0.99);
}

TEST(EqualiserKernel, LevelsOfZeroSilenceTheTarget) {
    ActionRun run;
    const double* kernel = eq_kernel_for(run, std::vector<float>(10, 0));
    for (int i = 0; i < EQ_KERNEL_TAPS; i++)
        EXPECT_NEAR(kernel[i], 0.0, 1e-16) << "tap " << i;
    for (double v : run.slot(1))
        EXPECT_NEAR(v, 0.0, 1e-16);
}

TEST(EqualiserKernel, LevelsAreReplacedByTheirGains) {
    ActionRun run;
    eq_kernel_for(run, {200, 100, 0, 300, 150, 250, 50, 120, 180, 200});
    const double expected[10] = {0.99,     0.09,     0.0,      9.99,     0.306228,
                                 3.152278, 0.021623, 0.148489, 0.620957, 0.99};
    for (int i = 0; i < 10; i++)
        EXPECT_NEAR(run.frame->fparam[i], expected[i], 1e-5 * (1 + expected[i])) << "region " << i;
}

TEST(EqualiserKernel, ResponseFollowsTheRegionGainsWhereTheKernelCanResolveThem) {
    // 257 taps resolve bands a few hundred Hz wide; regions 4 to 9 lie between 1100 Hz-wide
    // and wider gaps. Each is checked at a frequency inside it.
    const std::vector<float> levels = {200, 100, 150, 50, 180, 120, 160, 90, 140, 110};
    const std::pair<int, double> regions[] = {{4, 750},  {5, 1500},  {6, 3000},
                                              {7, 5500}, {8, 12000}, {9, 19500}};
    ActionRun run;
    const double* kernel = eq_kernel_for(run, levels);
    for (auto [region, hz] : regions) {
        double w = hz * TWO_PI / 44100;
        double response = 0;
        for (int j = -EQ_KERNEL_CENTRE; j <= EQ_KERNEL_CENTRE; j++)
            response += kernel[EQ_KERNEL_CENTRE + j] * std::cos(w * j);
        EXPECT_NEAR(response, gain_of_level(levels[region]), 0.03) << "region " << region;
    }
}

} // namespace
