// Slot transforms: copies, mixes, reversal and cropping, envelopes, inversion and normalization,
// replay at a varying rate, cross-modulation, the equaliser's convolution and the granular voices.
#include "action_run.h"
#include "synth/generators/curves.h"
#include "synth/generators/oscillators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

// Sample i is i * step; for example, ramp(4, 0.1) gives 0, 0.1, 0.2, 0.3 up to rounding.
std::vector<double> ramp(int length, double step = 1.0) {
    std::vector<double> samples(length);
    for (int i = 0; i < length; i++)
        samples[i] = i * step;
    return samples;
}

// One case: the listed slots are filled, the actions run in order, and only the last action's
// target slot is compared, sample by sample, with `expected`, whose size must match.
struct ExactCase {
    std::string name;
    std::map<int, std::vector<double>> slots;
    std::vector<ActionSpec> actions; // the last one's target is compared
    std::vector<double> expected;
};

// Worked mix: sample 0 is 0.5 * 1 + 0.25 * 8 = 2.5 and sample 1 is 1 + 1. Samples 2 and 3 take
// only slot 3's half, because slot 5 has two values. The gain 9 sits beside a zero slot byte and
// adds nothing.
TEST(SlotTransforms, ExactResults) {
    // Crop -2..4 of a 3-sample target gives 7 samples, with the two before index 0 and the two
    // past index 2 reading zero. Normalizing divides by the peak (0.25 gives a factor of 4, 2.5
    // gives 0.4) and leaves all zeros as zeros. At rate 2 over 8 samples the bend reads 0, 2, 4
    // and 6 and then runs past the end into silence; at rate 0.5 it lands halfway, 0.05 lying
    // between 0 and 0.1.
    const std::vector<ExactCase> cases = {
        {"copy keeps the source unclipped",
         {{3, {0.5, -2, 3}}},
         {{0x08, 4, {}, {3}, {}}},
         {0.5, -2, 3}},
        {"mix adds named sources by their gains; a zero slot byte's gain has no effect and a "
         "short source adds nothing past its end",
         {{3, {1, 2, 3, 4}}, {5, {8, 4}}},
         {{0x09, 6, {0.5f, 9, 0.25f, 0, 0, 0, 0, 0}, {3, 0, 5, 0, 0, 0, 0, 0}, {}}},
         {0.5 + 2, 1 + 1, 1.5, 2}},
        {"reverse", {{2, {1, 2, 3}}}, {{0x1b, 2, {}, {}, {}}}, {3, 2, 1}},
        {"crop keeps samples first..last",
         {{2, ramp(30)}},
         {{0x1d, 2, {}, {}, {10, 19}}},
         {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"crop outside the target reads silence",
         {{2, {7, 8, 9}}},
         {{0x1d, 2, {}, {}, {-2, 4}}},
         {0, 0, 7, 8, 9, 0, 0}},
        {"envelope at unity gain clips the target",
         {{2, {0.5, 2, -3}}},
         {{0x57, 2, {1, 0, 1, 1, 1}, {0, 2}, {}}},
         {0.5, 1, -1}},
        {"envelope gain exponent 2 is ten times",
         {{2, {0.05, -0.2}}},
         {{0x57, 2, {2, 0, 1, 1, 1}, {0, 2}, {}}},
         {0.5, -1}},
        {"envelope is read at n / length",
         {{2, {1, 1, 1, 1}}},
         {{0x57, 2, {1, 0, 0, 1, 1}, {0, 2}, {}}},
         {0, 0.25, 0.5, 0.75}},
        {"invert", {{2, {1, -2, 0.5}}}, {{0x5a, 2, {}, {}, {}}}, {-1, 2, -0.5}},
        {"invert twice gives the first content back",
         {{2, {1, -2, 0.5}}},
         {{0x5a, 2, {}, {}, {}}, {0x5a, 2, {}, {}, {}}},
         {1, -2, 0.5}},
        {"normalize a peak of 0.25 by 4",
         {{2, {0.25, -0.1, 0}}},
         {{0x5c, 2, {}, {}, {}}},
         {1, -0.4, 0}},
        {"normalize a peak of 2.5 by 0.4", {{2, {1, -2.5}}}, {{0x5c, 2, {}, {}, {}}}, {0.4, -1}},
        {"normalize silence to silence", {{2, {0, 0}}}, {{0x5c, 2, {}, {}, {}}}, {0, 0}},
        {"pitch bend of depth 0 replays the target, clipped",
         {{2, {0.5, 2, -3, 0.25}}},
         {{0x18, 2, {0, 0, 1, 1, 1}, {0, 2}, {}}},
         {0.5, 1, -1, 0.25}},
        {"pitch bend at rate 2 reads every second sample, then silence",
         {{2, ramp(8, 0.1)}},
         {{0x18, 2, {1, 0, 1, 1, 1}, {0, 2}, {}}},
         {0, 0.2, 0.4, 0.6, 0, 0, 0, 0}},
        {"pitch bend at rate 0.5 interpolates",
         {{2, ramp(4, 0.1)}},
         {{0x18, 2, {-0.5f, 0, 1, 1, 1}, {0, 2}, {}}},
         {0, 0.05, 0.1, 0.15}},
    };
    // A new ActionRun is built for each case, so a case sees only the slots it fills itself.
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(c.name);
        ActionRun run;
        for (const auto& [s, samples] : c.slots)
            run.fill(s, samples);
        run.run(c.actions);
        // Earlier actions in a case only prepare this slot, as in the double inversion.
        std::vector<double> out = run.slot(c.actions.back().target);
        ASSERT_EQ(out.size(), c.expected.size());
        for (size_t n = 0; n < out.size(); n++)
            EXPECT_DOUBLE_EQ(out[n], c.expected[n]) << "sample " << n;
    }
}

// Op 0x15 with rate depth, rate envelope amount, ring depth, ring envelope amount, attack ms,
// decay ms, sustain, release base, level envelope amount and gain; modulator slot 3.
ActionSpec cross_modulation(std::vector<float> params) {
    // Target slot 2, with byte parameter 3 naming the modulator slot, and no point list.
    return {0x15, 2, params, {3}, {}};
}

// The target is ramp(100), so target sample i is i. The read position starts at 0 and moves by the
// rate before each read: at rate 1, output n reads n + 1.
TEST(CrossModulation, RateRingAndLevelFollowTheModulatorAndTheEnvelope) {
    struct Case {
        std::string name;
        std::vector<double> modulator;
        std::vector<float> params;
        std::function<double(int n)> expected; // over a target whose sample i is i
    };
    // Worked envelope rates: with sustain 0.25 and amount 0.5, the envelope factor is 0.5 * 0.25 +
    // 0.5 = 0.625, so the rate is 1 + 20 * 0.25 * 1 * 0.625 = 4.125; with amount -0.5 the factor
    // is 0.875, giving 5.375. In the level case, double(0.1f) matches the float parameter, which
    // is not exactly 0.1, and the attack spans about 4.41 samples.
    const std::vector<Case> cases = {
        {"all depths 0: the target one sample earlier",
         {},
         {0, 0, 0, 0, 0, 0, 1, 1, 0, 1},
         [](int n) { return n + 1.0; }},
        {"ring depth 1 multiplies by the modulator",
         {0.5, -1, 2, 0.25},
         {0, 0, 1, 0, 0, 0, 1, 1, 0, 1},
         [](int n) {
             // Sample n is (n + 1) times modulator value n; for example, sample 1 is 2 * -1 = -2.
             return (n + 1.0) * std::vector<double>{0.5, -1, 2, 0.25}[n];
         }},
        {"the rate is 1 + 20 * depth * modulator",
         {1, 0, 0.2, 0},
         {0.25f, 0, 0, 0, 0, 0, 1, 1, 0, 1},
         [](int n) {
             // The rate is 1 + 20 * 0.25 * m, so modulator values 1, 0, 0.2 and 0 give rates 6, 1,
             // 2 and 1. The position then steps to 6, 7, 9 and 10.
             return std::vector<double>{6, 7, 9, 10}[n];
         }},
        {"a positive rate envelope amount a gives a * e + 1 - a",
         {1, 1, 1, 1},
         {0.25f, 0.5f, 0, 0, 0, 0, 0.25f, 1, 0, 1},
         [](int n) { return (n + 1) * (5 * (0.5 * 0.25 + 0.5) + 1); }},
        {"a negative rate envelope amount a gives 1 + a * e",
         {1, 1, 1, 1},
         {0.25f, -0.5f, 0, 0, 0, 0, 0.25f, 1, 0, 1},
         [](int n) { return (n + 1) * (5 * (1 - 0.5 * 0.25) + 1); }},
        {"level envelope amount 1 scales by the envelope, here a 0.1 ms attack",
         {},
         {0, 0, 0, 0, 0.1f, 0, 1, 1, 1, 2},
         [](int n) { return 2 * (n + 1.0) * (n / (double(0.1f) * 44.1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionRun run;
        run.fill(2, ramp(100));
        // Cases without a modulator leave slot 3 unfilled.
        if (!c.modulator.empty()) run.fill(3, c.modulator);
        std::vector<double> out = run.run_one(cross_modulation(c.params));
        for (int n = 0; n < 4; n++)
            EXPECT_NEAR(out[n], c.expected(n), 1e-12) << "sample " << n;
        if (c.modulator.empty()) {
            // With rate 1, sample 99 reads position 100, one past the 100-sample target, so it
            // must be silent.
            EXPECT_EQ(out[99], 0.0) << "past the target's end";
        }
    }
}

// The kernel has 257 taps centred on index 128. Reads outside 0..299 count as zero, so the inner
// loop stops at the target's ends. The checked samples sit at both edges and around the 128-sample
// reach.
TEST(Equaliser, ConvolvesTheTargetWithTheKernelCountingSamplesOutsideAsZero) {
    ActionRun run;
    std::vector<double> target(300);
    for (int i = 0; i < 300; i++)
        target[i] = 0.6 * std::sin(i * 0.37) + 0.3 * std::sin(i * 2.1);
    run.fill(2, target);
    std::vector<double> out =
        run.run_one({0x0f, 2, {200, 100, 150, 50, 180, 120, 160, 90, 140, 110}, {}, {}});
    // The kernel is read from the frame after the run, so this checks the convolution against the
    // kernel the op built from its ten parameters.
    const double* kernel = run.frame->eq_kernel;
    for (int n : {0, 1, 127, 128, 150, 171, 172, 298, 299}) {
        double sum = 0;
        for (int i = std::max(0, n - 128); i <= std::min(299, n + 128); i++)
            sum += target[i] * kernel[128 + i - n];
        EXPECT_NEAR(out[n], std::clamp(sum, -1.0, 1.0), 1e-12) << "sample " << n;
    }
}

TEST(Equaliser, EveryOutputIsTheSumOfBoundedReadsToTheBitAlsoForZerosAndInfinities) {
    // The sum of 257 interpolated reads of the target at whole positions, in tap order, as
    // the operation is defined; a fast way over finite targets must not change a bit of it,
    // and a target with an infinity or a NaN must spread them as those reads do.
    struct Case {
        std::string name;
        int special_at;
        double special;
    };
    const std::vector<Case> cases = {
        {"negative zeros", 150, -0.0}, {"an infinity", 150, INFINITY}, {"a NaN", 40, NAN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionRun run;
        std::vector<double> target(300);
        // Every seventh sample is -0.0, so signed zeros reach the products and sums; then one
        // sample, 150 or 40, is replaced by the case's special value.
        for (int i = 0; i < 300; i++)
            target[i] = i % 7 == 0 ? -0.0 : 0.6 * std::sin(i * 0.37);
        target[c.special_at] = c.special;
        run.fill(2, target);
        std::vector<double> out =
            run.run_one({0x0f, 2, {200, 100, 150, 50, 180, 120, 160, 90, 140, 110}, {}, {}});
        const double* kernel = run.frame->eq_kernel;
        for (int n = 0; n < 300; n++) {
            double sum = 0.0;
            for (int j = -128; j <= 128; j++)
                sum = synth_table_read_bounded(target.data(), 300, n + j) * kernel[128 + j] + sum;
            double expected = synth_clip(sum);
            // Unlike ==, memcmp tells -0.0 from 0.0 and lets a NaN match a NaN with the same bits.
            EXPECT_EQ(std::memcmp(&out[n], &expected, sizeof expected), 0)
                << "sample " << n << ": " << out[n] << " vs " << expected;
        }
    }
}

// Op 0x16's fifteen float parameters, named.
struct GrainParams {
    // The field order must match the list in action(), because the parameters are passed by
    // position.
    float seconds;
    float attack_lo, attack_hi, decay_lo, decay_hi; // ms
    float rate_lo, rate_hi, glide_lo, glide_hi;     // octaves
    float interval_lo, interval_hi;                 // ms
    float gain_lo, gain_hi;
    float follow, output_gain;

    ActionSpec action() const {
        return {0x16,
                2,
                {seconds, attack_lo, attack_hi, decay_lo, decay_hi, rate_lo, rate_hi, glide_lo,
                 glide_hi, interval_lo, interval_hi, gain_lo, gain_hi, follow, output_gain},
                {},
                {}};
    }
};

// The six first starts take draws 0..41, seven per voice. In the 1 ms case the failed attempts at
// samples 264, 308, 352 and 396 take one draw each, so voice 0 restarts at draw 42 + 4 = 46. Only
// the first six draws of each start are checked here.
TEST(Granulator, AStartDrawsSevenValuesAndAnAttemptWithoutAFreeVoiceDrawsOne) {
    struct Case {
        std::string name;
        GrainParams params;
        int voice_first_draw[GRAIN_VOICES];
    };
    // Grains last about 400 samples. With a 1 ms (44-sample) interval, voices 0..5 start at
    // samples 0..220, the attempts at 264..396 find no free voice (one draw each), and voice 0,
    // ended at about 400, starts again at 440, the last sample, with draws 46 on. With a 0 ms
    // interval an attempt is made every sample from sample 0.
    const std::vector<Case> cases = {
        {"1 ms interval",
         {0.0100113f, 4.5f, 4.56f, 4.5f, 4.56f, -1, 1, -2, -1, 1, 1, 0, 1, 0, 1},
         {46, 7, 14, 21, 28, 35}},
        {"0 ms interval",
         {0.0002f, 4.5f, 4.56f, 4.5f, 4.56f, -1, 1, -2, -1, 0, 0, 0, 1, 0, 1},
         {0, 7, 14, 21, 28, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionRun run;
        run.fill(2, std::vector<double>(5000, 0.5));
        run.run_one(c.params.action());
        const ActionFrame& f = *run.frame;
        const GrainParams& p = c.params;
        for (int i = 0; i < GRAIN_VOICES; i++) {
            SCOPED_TRACE("voice " + std::to_string(i));
            int d = c.voice_first_draw[i];
            auto draw = [d](int k, double lo, double hi) {
                return random_between(nth_random(d + k), lo, hi);
            };
            EXPECT_EQ(f.grain_active[i], 1);
            EXPECT_DOUBLE_EQ(f.grain_gain[i], draw(0, p.gain_lo, p.gain_hi));
            // Each drawn attack and decay gets 0.01 ms added; the next test's 1.01 and 2.01 ms
            // come from this.
            EXPECT_DOUBLE_EQ(f.grain_attack[i], draw(1, p.attack_lo, p.attack_hi) + 0.01);
            EXPECT_DOUBLE_EQ(f.grain_decay[i], draw(2, p.decay_lo, p.decay_hi) + 0.01);
            EXPECT_DOUBLE_EQ(f.grain_rate[i], std::pow(2.0, draw(3, p.rate_lo, p.rate_hi)));
            EXPECT_DOUBLE_EQ(f.grain_glide[i], std::pow(2.0, draw(4, p.glide_lo, p.glide_hi)));
            // The length in samples is (attack + decay) ms * 44.1. The start is drawn from [0,
            // room], where room keeps the read, advancing by rate plus half the glide over that
            // length, inside the 5000-sample target with 2 samples to spare.
            double length = (f.grain_decay[i] + f.grain_attack[i]) * 44.1;
            double room = 5000 - (f.grain_glide[i] * 0.5 + f.grain_rate[i]) * length - 2.0;
            EXPECT_DOUBLE_EQ(f.grain_start[i], draw(5, 0, room));
        }
    }
}

// The output lasts 0.01 s, 441 samples, shorter than the 50 ms interval, so only one grain starts.
// A glide of 2^-40 is negligible, and the gains give 0.5 * 2 = 1.
TEST(Granulator, AGrainReadsTheTargetAtItsRateUnderATriangularWindow) {
    // One grain: 1.01 ms attack, 2.01 ms decay, rate 1, a negligible glide, gain 0.5, output
    // gain 2, and a start that follows the output (0 at sample 0). The target's sample i is i.
    GrainParams p{0.01f, 1, 1, 2, 2, 0, 0, -40, -40, 50, 50, 0.5f, 0.5f, 1, 2};
    ActionRun run;
    run.fill(2, ramp(10000, 0.001));
    std::vector<double> out = run.run_one(p.action());
    double attack = 1.01 * 44.1;
    // The window rises from 0 to 1 over attack = 44.541 samples and falls back to 0 at 44.541 +
    // 88.641 = 133.182.
    double end = attack + 2.01 * 44.1;
    for (int n = 0; n < static_cast<int>(out.size()); n++) {
        // Past `end`, the max with 0 keeps the window at 0.
        double window = n < attack ? n / attack : std::max(0.0, (end - n) / (end - attack));
        EXPECT_NEAR(out[n], window * n * 0.001, 1e-9) << "sample " << n;
    }
}

TEST(Granulator, AGrainWithNoRoomInTheTargetStaysSilent) {
    // The grain lasts (1.01 + 2.01) * 44.1 = 133.182 samples, so room is 50 - 133.182 - 2 =
    // -85.18, which is below zero. With interval 0 a start is tried every sample, yet no voice
    // ever becomes active.
    GrainParams p{0.01f, 1, 1, 2, 2, 0, 0, -40, -40, 0, 0, 0.5f, 0.5f, 0, 2};
    ActionRun run;
    run.fill(2, std::vector<double>(50, 1.0));
    std::vector<double> out = run.run_one(p.action());
    EXPECT_EQ(out, std::vector<double>(out.size(), 0.0));
    for (int i = 0; i < GRAIN_VOICES; i++)
        EXPECT_EQ(run.frame->grain_active[i], 0);
}

} // namespace
