// The delay-line effects: where their echoes land, with which gain and sign, and what their dry
// paths leave of the input.
#include "action_run.h"
#include "synth/generators/two_pole_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace {

std::vector<double> impulse(int length) {
    std::vector<double> samples(length, 0.0);
    samples[0] = 1.0;
    return samples;
}

std::vector<double> noise_burst(int length) {
    std::vector<double> samples(length);
    for (int n = 0; n < length; n++)
        samples[n] = 0.5 * std::sin(n * 0.9) * std::sin(n * 0.013);
    return samples;
}

std::vector<double> render(const std::vector<double>& input, const ActionSpec& action) {
    ActionRun run;
    run.fill(2, input);
    return run.run_one(action);
}

// Expected output values at a few samples; everything else near 0.
struct Probe {
    int sample;
    double value;
};

// The effects' DC blocker answers a unit pulse with a slow undershoot of about -0.0045.
constexpr double DC_TAIL = 0.01;

void expect_echoes(const std::vector<double>& out, const std::vector<Probe>& probes,
                   double tolerance) {
    for (int n = 0; n < static_cast<int>(out.size()); n++) {
        double expected = 0;
        for (const Probe& p : probes) {
            if (p.sample == n) expected = p.value;
        }
        EXPECT_NEAR(out[n], expected, tolerance) << "sample " << n;
    }
}

TEST(Flanger, EqualDelaysOf2MsReadTheLine88Point2SamplesBackWithFeedback) {
    // Wet amount 2 removes the dry signal; feedback 0.5 sends each echo round again.
    ActionRun run;
    run.fill(2, impulse(200));
    std::vector<double> out = run.run_one({0x53, 2, {3, 2, 2, 0.5f, 2}, {}, {}});
    // The impulse falls between samples 88 and 89 of the delay (weights 0.8 and 0.2); its
    // echo, written back at half gain, spreads over 176..178.
    expect_echoes(out, {{88, 0.8}, {89, 0.2}, {176, 0.32}, {177, 0.16}, {178, 0.02}}, DC_TAIL);
    // Until the echo comes round, the output is exactly the DC blocker's answer to those two
    // weights: a delay off by a billionth of a sample shows here.
    SynthState blocker{};
    for (int n = 0; n < 176; n++) {
        double tap = n == 88 ? 0.8 : n == 89 ? 0.2 : 0.0;
        EXPECT_NEAR(out[n], synth_highpass2(blocker, 0, tap, 0.001, 0.0), 1e-9) << "sample " << n;
    }
}

// Op 0x52 with modulation depth, voice spacing (ms), gain wander, wander range, feedback and
// wet mix, and the voice count.
ActionSpec chorus(std::vector<float> params, int voices) {
    return {0x52, 2, params, {uint8_t(voices)}, {}};
}

TEST(Chorus, VoicesReadTheLineAtMultiplesOfTheSpacingAndAreAveraged) {
    struct Case {
        std::string name;
        int voices;
        std::vector<Probe> echoes;
    };
    // Spacing 1 ms: voice i reads (i + 1) * 44.1 + 1 samples back.
    const std::vector<Case> cases = {
        {"one voice", 1, {{45, 0.9}, {46, 0.1}}},
        {"two voices share the mix", 2, {{45, 0.45}, {46, 0.05}, {89, 0.4}, {90, 0.1}}},
        {"three voices",
         3,
         {{45, 0.3}, {46, 1 / 30.0}, {89, 0.8 / 3}, {90, 0.2 / 3}, {133, 0.7 / 3}, {134, 0.3 / 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> out = render(impulse(200), chorus({0, 1, 0, 0.2f, 0, 1}, c.voices));
        expect_echoes(out, c.echoes, DC_TAIL);
    }
}

TEST(Chorus, WithoutWetSignalItIsTheDcBlockedInputLikeTheFlanger) {
    std::vector<double> input = noise_burst(3000);
    std::vector<double> chorus_out = render(input, chorus({0.5f, 3, 0.4f, 0.5f, 0.3f, 0}, 4));
    std::vector<double> flanger_out = render(input, {0x53, 2, {0.7f, 1, 3, 0.4f, 0}, {}, {}});
    EXPECT_EQ(chorus_out, flanger_out);
}

TEST(Chorus, VoiceCountsBeyondSixPlayAsSixAndNoVoicesGiveNoWetSignal) {
    std::vector<double> input = noise_burst(3000);
    std::vector<float> params = {0.5f, 3, 0.4f, 0.5f, 0.3f, 0.5f};
    EXPECT_EQ(render(input, chorus(params, 9)), render(input, chorus(params, 6)));
    std::vector<double> silent_wet = render(input, chorus(params, 0));
    std::vector<float> dry_params = params;
    dry_params[5] = 0;
    std::vector<double> dry = render(input, chorus(dry_params, 3));
    for (size_t n = 0; n < input.size(); n++)
        EXPECT_DOUBLE_EQ(silent_wet[n] * 2, dry[n]) << "sample " << n;
}

// Op 0x54 with comb delays (ms), decay time (ms), loop delay (ms), low-pass and high-pass
// positions, added loop decay (ms) and wet mix: the embedded program's settings.
ActionSpec reverb(float wet) {
    return {0x54, 2, {21.982f, 12.605f, 23.244f, 1000, 149.22f, 0.881f, 0.475f, 435, wet}, {}, {}};
}

TEST(Reverb, WithoutWetSignalTheInputPassesUnchanged) {
    std::vector<double> input = noise_burst(5000);
    EXPECT_EQ(render(input, reverb(0)), input);
}

TEST(Reverb, AnImpulseLeavesAFiniteDecayingTail) {
    std::vector<double> input(44100, 0.0);
    input[0] = 1.0;
    std::vector<double> out = render(input, reverb(1));
    auto rms = [&](int from, int to) {
        double sum = 0;
        for (int n = from; n < to; n++) {
            EXPECT_TRUE(std::isfinite(out[n])) << "sample " << n;
            sum += out[n] * out[n];
        }
        return std::sqrt(sum / (to - from));
    };
    double early = rms(1000, 5000);  // after the first comb echoes
    double late = rms(30000, 44100); // more than half a second on
    EXPECT_GT(early, 1e-4);
    EXPECT_LT(late, early / 4);
}

// Op 0x5e with a, b, c, second-tap weight, size S (samples), wet mix, and the feedback byte.
ActionSpec delay_network(float a, float b, float c, float second, float size, float wet,
                         int invert) {
    return {0x5e, 2, {a, b, c, second, size, wet}, {uint8_t(invert)}, {}};
}

TEST(DelayNetwork, EchoesLandWhereThePowersOfAAndBPlaceThem) {
    struct Case {
        std::string name;
        ActionSpec action;
        std::vector<Probe> probes;
    };
    // An impulse enters delay line 8 one sample late (the lines are written after the position
    // advances); the input taps read it at 0.22 S + 1 (into ring value 4, gain 0.1), 0.39 S + 1
    // (ring value 0, -0.2), 0.63 S + 1 (+0.3), 0.81 S + 1 (-0.4) and S + 1 (+0.5). Every ring
    // value is heard at 0.2 of its size and goes round the ring to the next line, read back
    // (b^k - a^(k+1) c) S + 1 samples later, and (b^k - a^(k+6) c) S + 1 for the second taps.
    const std::vector<Case> cases = {
        {"inverted feedback (byte 1): the echo of ring value 4 through line 7 is negative",
         delay_network(0, 1, 0, 0, 100, 1, 1),
         {{23, 0.02}, {40, -0.04}, {64, 0.06}, {82, -0.08}, {101, 0.1}, {124, -0.02}}},
        {"byte 2 keeps the feedback positive",
         delay_network(0, 1, 0, 0, 100, 1, 2),
         {{23, 0.02}, {40, -0.04}, {64, 0.06}, {82, -0.08}, {101, 0.1}, {124, 0.02}}},
        {"line k is read b^k S samples back",
         delay_network(0, 0.5f, 0, 0, 100, 1, 0),
         {{23, 0.02}, {40, -0.04}, {64, 0.06}, {82, -0.08}, {90, 0.06}, {91, -0.04}, {101, 0.1}}},
        {"the a chain: first tap (1 - a) S, second tap (1 - a^6) S on line 7",
         delay_network(0.5f, 1, 1, 0.5f, 64, 1, 0),
         {{15, 0.0184}, {16, 0.0016}, {48, 0.0092}, {49, 0.0008}, {79, 0.0092}, {80, 0.0008}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> out = render(impulse(130), c.action);
        for (const Probe& p : c.probes)
            EXPECT_NEAR(out[p.sample], p.value, 2e-4) << "sample " << p.sample;
    }
    // Around the a chain's echoes the output is quiet: no tap lands a sample off.
    std::vector<double> out = render(impulse(130), delay_network(0.5f, 1, 1, 0.5f, 64, 1, 0));
    for (int n : {47, 50, 78, 81})
        EXPECT_NEAR(out[n], 0.0, 2e-4) << "sample " << n;
}

TEST(DelayNetwork, WithoutWetSignalItIsTheHighPassedInputWhateverTheNetwork) {
    std::vector<double> input = noise_burst(3000);
    std::vector<double> out =
        render(input, delay_network(0.9538f, 0.831f, 0.0819f, 0.028f, 99, 0, 1));
    EXPECT_EQ(out, render(input, delay_network(0.3f, 0.5f, 0.7f, 0.9f, 1000, 0, 0)));
    for (size_t n = 0; n < input.size(); n++)
        EXPECT_NEAR(out[n], input[n], 2e-3) << "sample " << n;
}

} // namespace
