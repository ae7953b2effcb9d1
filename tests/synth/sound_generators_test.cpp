// The generators run by the interpreter: shaped oscillator and noise, drum voice, wave-table
// and breakpoint oscillators.
#include "synth/generators/oscillators.h"
#include "synth/generators/sound_generators.h"
#include "synth/generators/synth_state.h"
#include "tests/synth/test_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double TWO_PI_CUT = 6.28318530717958;

std::vector<double> render(const TestProgram& p, int slot) {
    TestRun r;
    r.run(p);
    return slot_contents(r.slots, slot);
}

TEST(ShapedOscillator, NeutralWarpAndShapeGiveAPlainSine) {
    for (uint8_t op : {0x81, 0x82, 0x83, 0x84}) {
        TestProgram p;
        p.action(op, 2, {0.1f, 0.5f, 0.5f, 1.0f}, {57});
        std::vector<double> out = render(p, 2);
        ASSERT_EQ(out.size(), 4410u);
        EXPECT_EQ(out[0], 0.0);
        for (size_t n = 0; n < out.size(); n++) {
            ASSERT_NEAR(out[n], std::sin(TWO_PI_CUT * 440.0 * n / 44100.0), 1e-9) << n;
        }
    }
}

TEST(ShapedOscillator, GainScalesTheWave) {
    TestProgram p;
    p.action(0x81, 2, {0.01f, 0.5f, 0.5f, 0.25f}, {69});
    TestProgram unity;
    unity.action(0x81, 2, {0.01f, 0.5f, 0.5f, 1.0f}, {69});
    std::vector<double> quiet = render(p, 2), full = render(unity, 2);
    for (size_t n = 0; n < full.size(); n++)
        EXPECT_EQ(quiet[n], full[n] * 0.25);
}

TEST(ShapedOscillator, ShapeThinsAndFattens) {
    struct Case {
        double v, shape, expected;
    } cases[] = {
        {0.5, 1.0, 0.984375}, {-0.5, 1.0, -0.984375}, {1.0, 1.0, 1.0},
        {-1.0, 1.0, -1.0},    {0.5, 0.0, 0.03125},    {-0.5, 0.0, -0.03125},
        {0.3, 0.5, 0.3},      {-0.7, 0.5, -0.7},      {0.0, 1.0, 0.0},
    };
    for (auto c : cases) {
        EXPECT_EQ(shaped_oscillator_shape(c.v, c.shape), c.expected) << c.v << " " << c.shape;
    }
}

TEST(ShapedOscillator, WarpBendsThePhase) {
    struct Case {
        double p, warp, expected;
    } cases[] = {
        {0.3, 0.5, 0.3}, {0.5, 1.0, 0.015625}, {0.5, 0.0, 0.984375},
        {0.0, 0.0, 0.0}, {0.0, 1.0, 0.0},
    };
    for (auto c : cases) {
        EXPECT_NEAR(shaped_oscillator_warp(c.p, c.warp), c.expected, 1e-16) << c.p << " " << c.warp;
    }
}

TEST(NoiseSource, NeutralShapeGivesTheGeneratorsValuesFromSeedZero) {
    TestProgram p;
    p.action(0x05, 2, {0.01f, 123.0f, 0.5f, 1.0f}, {0});
    std::vector<double> out = render(p, 2);
    SynthState generator{};
    synth_srand(generator, 0);
    for (double v : out)
        EXPECT_EQ(v, synth_random_between(generator, -1.0, 1.0));
}

TEST(NoiseSource, EveryActionStartsFromTheSameDraws) {
    TestProgram p;
    p.action(0x05, 2, {0.01f, 0, 0.5f, 1.0f}, {0});
    p.action(0x05, 3, {0.01f, 0, 0.5f, 1.0f}, {0});
    TestRun r;
    r.run(p);
    EXPECT_EQ(slot_contents(r.slots, 2), slot_contents(r.slots, 3));
}

// A drum action: fparam 1..13 after the duration, bparam tone, noise, routing, passes.
TestProgram drum(float tone_hz, float tone_level, float noise_level, uint8_t tone, uint8_t noise,
                 uint8_t routing, uint8_t passes) {
    TestProgram p;
    p.action(0x00, 2,
             {0.05f, tone_hz, 0.0f, 1.0f, 1.0f, 0.005f, 0.5f, 0.9f, 0.3f, 0.5f, 0.5f, 0.2f,
              noise_level, tone_level},
             {tone, noise, routing, passes});
    return p;
}

TEST(DrumVoice, ToneWithAFlatEnvelopeIsASineAtTheToneFrequency) {
    // Decay 0, sustain 1 and release base 1 hold the tone envelope at 1: the pitch stays at
    // fparam[1] Hz and the tone bypasses the filters (routing 0).
    std::vector<double> out = render(drum(1000.0f, 0.5f, 0.0f, 1, 0, 0, 1), 2);
    ASSERT_EQ(out.size(), 2205u);
    for (size_t n = 0; n < out.size(); n++) {
        ASSERT_NEAR(out[n], 0.5 * std::sin(TWO_PI_CUT * 1000.0 * n / 44100.0), 1e-9) << n;
    }
}

TEST(DrumVoice, UnroutedToneIsAddedAfterTheClip) {
    std::vector<double> loud = render(drum(500.0f, 2.0f, 0.0f, 1, 0, 0, 0), 2);
    EXPECT_GT(*std::max_element(loud.begin(), loud.end()), 1.5);
    // Routed through the filters, the same tone is clipped to [-1, 1].
    std::vector<double> routed = render(drum(500.0f, 2.0f, 0.0f, 1, 0, 1, 0), 2);
    for (double v : routed)
        ASSERT_LE(std::fabs(v), 1.0);
    EXPECT_EQ(*std::max_element(routed.begin(), routed.end()), 1.0);
}

TEST(DrumVoice, UnroutedToneAndNoiseAddUp) {
    // Without routing the output is tone + clip(filtered noise): the two parts rendered apart
    // add up to the two rendered together.
    std::vector<double> both = render(drum(300.0f, 0.4f, 0.8f, 1, 1, 0, 0), 2);
    std::vector<double> tone = render(drum(300.0f, 0.4f, 0.8f, 1, 0, 0, 0), 2);
    std::vector<double> noise = render(drum(300.0f, 0.4f, 0.8f, 0, 1, 0, 0), 2);
    double noise_energy = 0;
    for (size_t n = 0; n < both.size(); n++) {
        ASSERT_NEAR(both[n], tone[n] + noise[n], 1e-15) << n;
        noise_energy += noise[n] * noise[n];
    }
    EXPECT_GT(noise_energy, 0.1);
}

TEST(DrumVoice, SecondFilterPassSteepensTheSlopes) {
    // Noise through one high-pass/low-pass pair and through two: the second pass removes more
    // of the high-frequency content, so sample-to-sample differences shrink.
    auto roughness = [](const std::vector<double>& v) {
        double sum = 0;
        for (size_t n = 1; n < v.size(); n++)
            sum += std::fabs(v[n] - v[n - 1]);
        return sum;
    };
    auto noise = [](uint8_t passes) {
        TestProgram p; // low-pass near 1100 Hz, high-pass near 20 Hz, quiet enough not to clip
        p.action(0x00, 2, {0.05f, 0, 0, 1, 1, 0.005f, 0.5f, 0.5f, 0.1f, 0, 0, 0, 0.3f, 0},
                 {0, 1, 0, passes});
        return p;
    };
    std::vector<double> one = render(noise(1), 2);
    std::vector<double> two = render(noise(0), 2);
    for (double v : one)
        ASSERT_LT(std::fabs(v), 1.0);
    EXPECT_LT(roughness(two), roughness(one));
}

TEST(WaveTableOscillator, ReadsOneCycleOfTheTablePerNoteCycle) {
    auto frame = std::make_unique<ActionFrame>();
    for (int i = 0; i < WAVE_TABLE_LENGTH; i++)
        frame->wave_table[i] = i;
    struct Case {
        double phase, value;
    } cases[] = {{0.0, 0}, {0.5, 64}, {0.25 + 0.5 / 128, 32.5}, {127.5 / 128, 63.5}};
    for (auto c : cases) {
        frame->synth.phase[0] = c.phase;
        generate_wave_table_oscillator(*frame);
        EXPECT_EQ(frame->out, c.value) << c.phase;
    }
}

TEST(BreakpointOscillators, SquareWaveFromTwoPoints) {
    // Points (0, -1) and (0.5, 1): the stepped oscillator plays -1 up to and including phase
    // 0.5 and 1 above it; the linear one ramps between the points.
    TestProgram stepped;
    stepped.action(0x8b, 2, {0.05f, 0.5f, 0}, {57, 2}, {{0, -1}, {0.5f, 1}});
    std::vector<double> out = render(stepped, 2);
    int high = 0;
    for (double v : out) {
        ASSERT_TRUE(v == 0.5 || v == -0.5) << v;
        high += v > 0;
    }
    EXPECT_NEAR(high / static_cast<double>(out.size()), 0.5, 0.02);
    EXPECT_EQ(out[0], -0.5); // phase 0

    TestProgram linear;
    linear.action(0x8a, 2, {0.05f, 1.0f, 0}, {57, 2}, {{0, -1}, {0.5f, 1}});
    std::vector<double> ramp = render(linear, 2);
    SynthState pitch{};
    for (size_t n = 0; n < ramp.size(); n++) {
        double p = synth_phase_step(pitch, 0, synth_note_to_hz(57));
        double expected = p < 0.5 ? -1 + 4 * p : 1.0;
        ASSERT_NEAR(ramp[n], expected, 1e-12) << n;
    }
}

TEST(BreakpointOscillators, SmoothAndBlurredVariantsFollowTheirLookups) {
    // A triangle cycle: the smooth variant passes through its points, the blurred one with
    // width 0 is the linear one.
    std::vector<std::pair<float, float>> triangle = {{0, 0}, {0.25f, 1}, {0.75f, -1}, {1, 0}};
    TestProgram linear, smooth, blurred;
    linear.action(0x8a, 2, {0.02f, 1.0f, 0}, {60, 4}, triangle);
    smooth.action(0x8c, 2, {0.02f, 1.0f, 0}, {60, 4}, triangle);
    blurred.action(0x8d, 2, {0.02f, 1.0f, 0}, {60, 4}, triangle);
    std::vector<double> l = render(linear, 2), s = render(smooth, 2), b = render(blurred, 2);
    double largest_difference = 0;
    for (size_t n = 0; n < l.size(); n++) {
        ASSERT_NEAR(b[n], l[n], 1e-12) << n;
        ASSERT_LE(std::fabs(s[n]), 1.0 + 1e-12) << n;
        largest_difference = std::max(largest_difference, std::fabs(s[n] - l[n]));
    }
    EXPECT_GT(largest_difference, 0.01); // the smooth one rounds the corners
}

} // namespace
