// The generator, note frequencies, phase accumulators, table reads and the additive builder.
#include "synth/generators/oscillators.h"
#include "synth/generators/synth_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

TEST(Random, SeedOneGivesTheWellKnownSequenceOfThisGenerator) {
    SynthState state{};
    // state = state * 214013 + 2531011, result (state >> 16) & 0x7fff: the classic sequence.
    synth_srand(state, 1);
    // Eight draws from seed 1 fix the multiplier, the increment and the 15-bit mask together.
    for (int expected : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358}) {
        EXPECT_EQ(synth_rand(state), expected);
    }
}

TEST(Random, ResetReseedsWithZero) {
    SynthState state{};
    synth_srand(state, 99);
    synth_rand(state);
    // A reset acts as seeding with 0: the same first draw follows it whatever seed or draws came
    // before.
    synth_state_reset(state);
    EXPECT_EQ(synth_rand(state), 38); // (0 * 214013 + 2531011) >> 16
    synth_state_reset(state);
    EXPECT_EQ(synth_rand(state), 38);
}

TEST(Random, BetweenMapsTheDrawOntoTheRange) {
    SynthState state{};
    synth_srand(state, 0);
    // The first draw after seed 0 is 38.
    EXPECT_EQ(synth_random_between(state, -1.0, 1.0), ((38.0 * 2.0) * (1.0 / 32767.0)) + -1.0);
    // Draw 0 gives exactly a; find a seed whose first draw is 0.
    uint32_t seed = 0;
    // The loop has no bound and relies on some seed whose first draw is 0.
    for (;; seed++) {
        synth_srand(state, seed);
        if (synth_rand(state) == 0) break;
    }
    synth_srand(state, seed);
    EXPECT_EQ(synth_random_between(state, -1.0, 1.0), -1.0);
    synth_srand(state, seed);
    // With a > b the formula still starts from a, so draw 0 gives 3.0.
    EXPECT_EQ(synth_random_between(state, 3.0, -5.0), 3.0); // a > b is allowed
}

// Twelve notes make an octave around note 57 = 440 Hz. Note 48 lies nine notes lower: 440 *
// 2^(-9/12) ≈ 261.6256.
TEST(NoteToHz, OctavesAndTheReferencePitch) {
    struct Case {
        double note, hz;
    } cases[] = {{57, 440.0}, {69, 880.0}, {45, 220.0}, {81, 1760.0}};
    for (auto c : cases)
        EXPECT_EQ(synth_note_to_hz(c.note), c.hz) << c.note;
    EXPECT_NEAR(synth_note_to_hz(48), 261.6256, 1e-4);
}

// Each call returns the phase before advancing it by hz / 44100. So 11025 steps a quarter cycle,
// and the fifth call sees 1.0 wrapped to 0.
TEST(PhaseStep, QuarterCyclesWrapToZero) {
    SynthState state{};
    std::vector<double> seen;
    for (int i = 0; i < 6; i++)
        seen.push_back(synth_phase_step(state, 3, 11025.0));
    EXPECT_EQ(seen, (std::vector<double>{0, 0.25, 0.5, 0.75, 0, 0.25}));
    EXPECT_EQ(state.phase[2], 0.0); // only the named accumulator moves
}

TEST(PhaseStep, FullRateLeavesThePhaseAndNegativeRateWrapsBelowOne) {
    SynthState state{};
    state.phase[0] = 0.375;
    EXPECT_EQ(synth_phase_step(state, 0, 44100.0), 0.375);
    EXPECT_EQ(state.phase[0], 0.375);

    // -441 steps by -0.01: the call returns 0, then stores 0.99 after wrapping back into [0, 1).
    EXPECT_EQ(synth_phase_step(state, 1, -441.0), 0.0);
    EXPECT_GT(state.phase[1], 0.98);
    EXPECT_LT(state.phase[1], 1.0);
}

// The call returns the old value and adds with no wrap: 0, then 1.5, leaving 3.0.
TEST(PhaseAdd, AccumulatesWithoutWrapping) {
    SynthState state{};
    EXPECT_EQ(synth_phase_add(state, 5, 1.5), 0.0);
    EXPECT_EQ(synth_phase_add(state, 5, 1.5), 1.5);
    EXPECT_EQ(state.phase[5], 3.0);
}

TEST(SinCycle, UsesTwoPiCutToFifteenDigits) {
    EXPECT_EQ(synth_sin_cycle(0.25), std::sin(0.25 * 6.28318530717958));
    // The truncated constant differs from 2 * M_PI, so the exact comparison above pins the
    // constant the code uses.
    EXPECT_NE(6.28318530717958, 2 * M_PI);
    EXPECT_EQ(synth_sin_cycle(0.0), 0.0);
}

// Interpolation is linear after the position wraps into [0, 4). For example, -0.5 becomes 3.5,
// which blends 50 and 10 to 30, and 9.25 becomes 1.25, which gives 20 + 0.25 * 10 = 22.5.
TEST(TableReadCyclic, WrapsBothWays) {
    const double t[4] = {10, 20, 30, 50};
    struct Case {
        double position, value;
    } cases[] = {
        {0.0, 10},  {1.5, 25}, {3.0, 50},  {3.5, 30}, // 3.5 blends the last entry with entry 0
        {-0.5, 30}, {4.0, 10}, {-4.0, 10}, {9.25, 22.5},
    };
    for (auto c : cases)
        EXPECT_EQ(synth_table_read_cyclic(t, 4, c.position), c.value) << c.position;
}

TEST(TableReadCyclic, MatchesTheDoubleRemainderFormulaToTheBit) {
    SynthState state{};
    // The read wraps with fmod(fmod(x, n) + n, n); positions near the ends of the ring and
    // across one and several laps must give the very same blend.
    std::vector<double> ring(90000);
    for (size_t i = 0; i < ring.size(); i++)
        ring[i] = std::sin(0.001 * i) + 0.25 * std::cos(0.37 * i);
    const double m = 90000;
    // The weight of the lower entry is written (1 - p) + i, not 1 - (p - i). Because memcmp
    // compares bit patterns, the code under test must evaluate the same expression in the same
    // order.
    auto reference = [&](double x) {
        double p = std::fmod(std::fmod(x, m) + m, m);
        int i = static_cast<int>(std::floor(p));
        int next = (i + 1) % 90000;
        return (p - i) * ring[next] + ((1 - p) + i) * ring[i];
    };
    // Signed zeros, values so tiny that fmod(x, m) + m rounds to m, exact laps and near-ends all
    // test how the wrap rounds.
    std::vector<double> positions = {0.0,         -0.0,         1e-300,        -1e-300,   -1e-12,
                                     1e-12,       89999.999999, -89999.999999, 90000.0,   -90000.0,
                                     89999.0,     -89999.5,     45000.25,      -45000.25, 179999.75,
                                     -270000.125, 1e9 + 0.5};
    synth_srand(state, 5);
    for (int k = 0; k < 20000; k++) {
        // The integer part spans about ±180000 (draws of 0..32767, less 16384, times 11), plus a
        // fraction; the scaled copies gather near 0.
        double x = (synth_rand(state) - 16384) * 11.0 + synth_rand(state) / 32768.0;
        positions.push_back(x);
        positions.push_back(x * 1e-7);
    }
    for (double x : positions) {
        double got = synth_table_read_cyclic(ring.data(), 90000, x);
        double want = reference(x);
        // ASSERT stops at the first mismatch, so thousands of later positions do not repeat the
        // failure.
        ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << x;
    }
}

// Positions in [0, n - 1] interpolate, so 2.5 blends 30 and 50 to 40. Anything else gives 0,
// including NaN and -inf, and so does 3.000001, which lies just past the last entry.
TEST(TableReadBounded, SilentOutsideTheTable) {
    const double t[4] = {10, 20, 30, 50};
    struct Case {
        double position, value;
    } cases[] = {
        {0.0, 10},        {2.5, 40},   {3.0, 50},  {3.000001, 0.0},
        {-0.000001, 0.0}, {1e12, 0.0}, {NAN, 0.0}, {-INFINITY, 0.0},
    };
    for (auto c : cases)
        EXPECT_EQ(synth_table_read_bounded(t, 4, c.position), c.value) << c.position;
    // With n = 0 the null table pointer is never dereferenced.
    EXPECT_EQ(synth_table_read_bounded(nullptr, 0, 0.0), 0.0); // an empty table is never read
}

// Entry k holds sin(2π(k + 1) / 128), so entry 31 sits at phase 0.25 and gives the peak of 1.0.
TEST(AdditiveCycle, FirstHarmonicAloneIsASineLeadingByOneEntry) {
    HarmonicPair h[64] = {};
    h[1].sin_amp = 1.0;
    double out[128];
    synth_additive_cycle(h, out, 128);
    for (int k = 0; k < 128; k++) {
        EXPECT_NEAR(out[k], std::sin(2 * M_PI * (k + 1) / 128), 1e-12) << k;
    }
    EXPECT_NEAR(out[31], 1.0, 1e-15);
    EXPECT_NEAR(out[127], 0.0, 1e-13);
}

TEST(AdditiveCycle, CosineComponentAndTopHarmonic) {
    HarmonicPair h[8] = {};
    h[3].cos_amp = 0.5; // n = 16 sums harmonics 1..7
    double out[16];
    synth_additive_cycle(h, out, 16);
    for (int k = 0; k < 16; k++) {
        EXPECT_NEAR(out[k], 0.5 * std::cos(2 * M_PI * 3 * (k + 1) / 16), 1e-12) << k;
    }
}

TEST(AdditiveCycle, RunningSumIsClampedBeforeEachHarmonic) {
    // Harmonic 1 at amplitude 3 is clamped to 1 before harmonic 2 adds; at sample 15 of 64
    // (phase 0.25) harmonic 1 gives 3, harmonic 2 gives 0.5 * sin(pi) ~ 0: result 1, not 3.
    HarmonicPair h[32] = {};
    h[1].sin_amp = 3.0;
    h[2].sin_amp = 0.5;
    double out[64];
    synth_additive_cycle(h, out, 64);
    EXPECT_NEAR(out[15], 1.0, 1e-12);
    // The last harmonic's contribution is not clamped afterwards.
    HarmonicPair last[32] = {};
    // For n = 64 the top harmonic summed is 31, as n / 2 - 1, and nothing clamps after it.
    last[31].sin_amp = 2.0;
    synth_additive_cycle(last, out, 64);
    double largest = 0;
    for (double v : out)
        largest = std::max(largest, std::fabs(v));
    EXPECT_GT(largest, 1.5);
}

// For n below 4, the harmonics 1..n/2-1 form an empty set, so the n entries are zeroed.
TEST(AdditiveCycle, TablesTooShortForAHarmonicAreSilent) {
    HarmonicPair h[2] = {{1, 1}, {1, 1}};
    for (int n : {1, 2, 3}) {
        double out[3] = {7, 7, 7};
        synth_additive_cycle(h, out, n);
        for (int k = 0; k < n; k++)
            EXPECT_EQ(out[k], 0.0);
        for (int k = n; k < 3; k++)
            EXPECT_EQ(out[k], 7.0); // nothing beyond n is written
    }
}

} // namespace
