// Every mixer path this CPU runs against the scalar path, on random voices and random floats:
// the output, every voice field and the PCM must be the same bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "player/mixer.h"
#include "player/mixer_kernels.h"
#include "module/song.h"
#include "replay/voice.h"

namespace {

// Values written around each call's span: a path that writes outside it changes them.
constexpr size_t MARGIN = 16;
constexpr float MARGIN_VALUE = -12345.25f;

// Values the loader stores after each sample's last frame (Sample::data holds length + 8).
constexpr uint32_t GUARD_VALUES = 8;

// mt19937_64's sequence is the same in every standard library; the ranges are cut from it here
// rather than through <random>'s distributions, which are not.
struct Random {
    std::mt19937_64 engine;
    uint64_t bits() { return engine(); }
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(engine() % n); }
    bool chance(uint32_t percent) { return below(100) < percent; }
};

// A sample laid out as the loader leaves it, its buffer exactly length + 8 values long so that
// the address sanitizer sees any read outside it.
struct RandomSample {
    std::unique_ptr<int16_t[]> data;
    Sample sample = {};
};

uint32_t random_length(Random& r) {
    const uint32_t short_lengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33};
    if (r.chance(40)) return short_lengths[r.below(std::size(short_lengths))];
    if (r.chance(70)) return 1 + r.below(300);
    return 1 + r.below(5000);
}

void make_random_sample(Random& r, RandomSample& t) {
    uint32_t length = random_length(r);
    t.data = std::make_unique<int16_t[]>(length + GUARD_VALUES);
    // Full-scale noise, quiet noise or a slow ramp: the interpolation sees large and small
    // differences.
    uint32_t kind = r.below(3);
    for (uint32_t i = 0; i < length + GUARD_VALUES; ++i) {
        uint64_t bits = r.bits();
        t.data[i] = kind == 0   ? static_cast<int16_t>(bits)
                    : kind == 1 ? static_cast<int16_t>(static_cast<int32_t>(bits % 64) - 32)
                                : static_cast<int16_t>(i * 37 - 20000);
    }
    Sample& s = t.sample;
    s = {};
    s.data = t.data.get();
    s.length = length;
    s.bits = 16;
    uint32_t loop = r.below(3);
    s.loop_type = loop == 0 ? LOOP_NONE : loop == 1 ? LOOP_FORWARD : LOOP_PINGPONG;
    if (s.loop_type == LOOP_NONE) {
        s.loop_start = 0;
        s.loop_length = length;
        return;
    }
    // Loops from frame 0 often: they are the ones that reach below the buffer.
    s.loop_start = r.chance(40) ? 0 : r.below(length);
    s.loop_length = r.chance(3) ? 0 : 1 + r.below(length - s.loop_start);
    uint32_t end = s.loop_start + s.loop_length;
    if (s.loop_length != 0)
        s.data[end] = s.loop_type == LOOP_FORWARD ? s.data[s.loop_start] : s.data[end - 1];
}

// The 32.32 step: standing still, below the 24.8 division's reach, around one frame, or many.
uint64_t random_step(Random& r) {
    uint64_t fraction = r.bits() & 0xFFFFFFFFu;
    switch (r.below(6)) {
    case 0:
        return 0;
    case 1:
        return r.bits() % 256;
    case 2:
        return fraction;
    case 3:
        return (uint64_t{1} << 32) + (r.bits() % 0x20000000u) - 0x10000000u;
    case 4:
        return (uint64_t{r.below(4)} << 32) | fraction;
    default:
        return (uint64_t{r.below(40)} << 32) | fraction;
    }
}

// A whole frame somewhere near the interesting places of the sample.
uint32_t random_frame(Random& r, const Sample& s) {
    uint32_t end = s.loop_start + s.loop_length;
    switch (r.below(7)) {
    case 0:
        return 0;
    case 1:
        return 0xFFFFFFFFu; // just below the buffer
    case 2:
        return end - 1;
    case 3:
        return end == 0 ? 0 : end - 1 - r.below(std::min(end, 4u));
    case 4:
        return s.loop_start + r.below(s.loop_length + 1);
    case 5:
        return s.length + r.below(12); // past the sample's end, up to past the buffer
    default:
        return r.below(std::max(s.length, 1u));
    }
}

int32_t random_target(Random& r) {
    if (r.chance(20)) return 0;
    if (r.chance(20)) return 255;
    return static_cast<int32_t>(r.below(256));
}

// A ramp's step per frame, as a ramp set-up makes them.
float random_ramp_step(Random& r) {
    return static_cast<float>((static_cast<int32_t>(r.below(511)) - 255) / 255.0 / RAMP_FRAMES);
}

Voice random_voice(Random& r, const std::vector<RandomSample>& samples) {
    Voice v;
    std::memset(&v, 0, sizeof v); // padding included: the voices are compared with memcmp
    const Sample& s =
        r.chance(2) ? empty_sample : samples[r.below(static_cast<uint32_t>(samples.size()))].sample;
    v.sample = &s;
    v.position = random_frame(r, s);
    uint32_t fraction_kind = r.below(4);
    v.position_frac = fraction_kind == 0   ? 0
                      : fraction_kind == 1 ? 0xFFFFFFFFu - r.below(512)
                                           : static_cast<uint32_t>(r.bits());
    uint64_t step = random_step(r);
    v.step = static_cast<uint32_t>(step >> 32);
    v.step_frac = static_cast<uint32_t>(step);
    v.direction =
        s.loop_type == LOOP_PINGPONG && r.chance(50) ? DIRECTION_BACKWARD : DIRECTION_FORWARD;

    v.target_left = random_target(r);
    v.target_right = random_target(r);
    // Settled on the targets, on the way from elsewhere, or in the middle of a ramp.
    switch (r.below(3)) {
    case 0:
        v.last_target_left = v.target_left;
        v.last_target_right = v.target_right;
        v.current_left = v.target_left * 256;
        v.current_right = v.target_right * 256;
        break;
    case 1:
        v.last_target_left = random_target(r);
        v.last_target_right = random_target(r);
        v.current_left = static_cast<int32_t>(r.below(255 * 256 + 1));
        v.current_right = static_cast<int32_t>(r.below(255 * 256 + 1));
        break;
    default:
        v.last_target_left = v.target_left;
        v.last_target_right = v.target_right;
        v.current_left = static_cast<int32_t>(r.below(255 * 256 + 1));
        v.current_right = static_cast<int32_t>(r.below(255 * 256 + 1));
        v.ramp_remaining = 1 + static_cast<int32_t>(r.below(RAMP_FRAMES));
        v.ramp_step_left = random_ramp_step(r);
        v.ramp_step_right = random_ramp_step(r);
        break;
    }
    return v;
}

float random_gain(Random& r) {
    return static_cast<float>(r.below(1 << 20)) * 0x1p-20f;
}

int32_t random_span(Random& r) {
    if (r.chance(30)) return 1 + static_cast<int32_t>(r.below(9));
    if (r.chance(70)) return 1 + static_cast<int32_t>(r.below(300));
    return 1 + static_cast<int32_t>(r.below(1200));
}

// A span's floats with the margins around it: what voices are added to.
std::vector<float> random_mix_buffer(Random& r, int32_t frames) {
    std::vector<float> buffer(2 * static_cast<size_t>(frames) + 2 * MARGIN, MARGIN_VALUE);
    for (size_t i = MARGIN; i < buffer.size() - MARGIN; ++i)
        buffer[i] = r.chance(20)
                        ? 0.0f
                        : static_cast<float>(static_cast<int32_t>(r.below(80001)) - 40000) /
                              static_cast<float>(1 + r.below(8));
    return buffer;
}

// One random case of the mixer: a few samples, 1 to 64 voices playing them, and a few spans
// mixed one after another, so that ramps and loops carry over from call to call; each case with
// an interpolation and, in some, channel gains (muted, halved, anything).
struct MixCase {
    std::vector<RandomSample> samples;
    std::vector<Voice> voices; // VOICE_COUNT of them
    std::vector<int32_t> spans;
    std::vector<std::vector<float>> buffers;
    Interpolation interpolation = Interpolation::linear;
    bool channel_gains = false;
    std::array<float, MAX_CHANNELS> gains{};
};

void choose_controls(Random& r, MixCase& c) {
    const Interpolation all[] = {Interpolation::none, Interpolation::linear, Interpolation::cubic};
    c.interpolation = all[r.below(3)];
    c.channel_gains = r.chance(30);
    for (float& gain : c.gains) {
        uint32_t kind = r.below(4);
        gain = kind == 0 ? 1.0f : kind == 1 ? 0.0f : kind == 2 ? 0.5f : random_gain(r);
    }
}

// The controls of a case, mixing into `scratch`.
MixerControls controls_of(const MixCase& c, std::vector<float>& scratch) {
    MixerControls controls;
    controls.interpolation = c.interpolation;
    if (c.channel_gains) {
        controls.channel_gains = c.gains.data();
        controls.scratch = scratch.data();
    }
    return controls;
}

void make_mix_case(Random& r, MixCase& c) {
    c.samples = std::vector<RandomSample>(1 + r.below(6));
    for (RandomSample& s : c.samples)
        make_random_sample(r, s);
    c.voices.resize(VOICE_COUNT);
    std::memset(c.voices.data(), 0, sizeof(Voice) * c.voices.size());
    int count = 1 + static_cast<int>(r.below(MIXED_VOICE_COUNT));
    if (r.chance(10)) count = MIXED_VOICE_COUNT;
    for (int i = 0; i < count; ++i)
        c.voices[i] = random_voice(r, c.samples);
    c.spans.clear();
    c.buffers.clear();
    for (int call = 1 + static_cast<int>(r.below(3)); call > 0; --call) {
        c.spans.push_back(random_span(r));
        c.buffers.push_back(random_mix_buffer(r, c.spans.back()));
    }
    choose_controls(r, c);
}

// The paths to check against the scalar one, and mixer_mix itself (as `mixed_by_default`).
struct Contender {
    std::string name;
    bool mixed_by_default;
    MixerPath path;
};

std::vector<Contender> contenders() {
    std::vector<Contender> list;
    for (MixerPath path : mixer_paths())
        if (path != MixerPath::scalar) list.push_back({mixer_path_name(path), false, path});
    list.push_back({"mixer_mix", true, MixerPath::scalar});
    return list;
}

void mix_on(const Contender& c, Voice* voices, float* dst, int32_t frames,
            const MixerControls& controls) {
    if (c.mixed_by_default)
        mixer_mix(voices, dst, frames, controls);
    else
        mixer_mix_with(c.path, voices, dst, frames, controls);
}

TEST(MixerPaths, TheScalarPathComesFirstAndX86BuildsHaveVectorPaths) {
    std::span<const MixerPath> paths = mixer_paths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), MixerPath::scalar);
    std::string names;
    for (MixerPath path : paths)
        names += std::string(" ") + mixer_path_name(path);
    std::cout << "mixer paths on this CPU:" << names << "\n";
#if defined(__x86_64__)
    // SSE2 is part of x86-64: a build without it has lost its vector paths.
    EXPECT_GE(paths.size(), 2u) << names;
#endif
}

// What the scalar path's calls did to the voices: proof that the random cases reach the
// places where the paths could part.
struct Tally {
    int calls = 0;
    int ended = 0;       // an unlooped sample (or a loop of no length) played out
    int turned = 0;      // a ping-pong voice turned round
    int ramps_ended = 0; // a ramp reached its targets inside a call
};

void count_events(Tally& tally, const Voice& before, const Voice& after) {
    tally.ended += before.sample != nullptr && after.sample == nullptr;
    tally.turned += after.sample != nullptr && before.direction != after.direction;
    tally.ramps_ended +=
        after.ramp_remaining == 0 &&
        (before.ramp_remaining != 0 || before.target_left != before.last_target_left ||
         before.target_right != before.last_target_right);
}

TEST(MixerPaths, EveryPathMixesRandomVoicesToTheSameBits) {
    Random r{std::mt19937_64{20241213}};
    std::vector<Contender> others = contenders();
    MixCase c;
    Tally tally;
    std::vector<Voice> reference(VOICE_COUNT);
    std::vector<std::vector<Voice>> voices(others.size(), std::vector<Voice>(VOICE_COUNT));
    const size_t voice_bytes = sizeof(Voice) * VOICE_COUNT;
    std::vector<float> scratch(2 * 1200);
    int per_interpolation[3] = {};
    for (int round = 0; round < 2500; ++round) {
        make_mix_case(r, c);
        std::memcpy(reference.data(), c.voices.data(), voice_bytes);
        for (std::vector<Voice>& copy : voices)
            std::memcpy(copy.data(), c.voices.data(), voice_bytes);
        for (size_t call = 0; call < c.spans.size(); ++call) {
            int32_t frames = c.spans[call];
            std::vector<Voice> before = reference;
            std::vector<float> expected = c.buffers[call];
            mixer_mix_with(MixerPath::scalar, reference.data(), expected.data() + MARGIN, frames,
                           controls_of(c, scratch));
            ++per_interpolation[static_cast<int>(c.interpolation)];
            for (size_t m = 0; m < MARGIN; ++m) {
                ASSERT_EQ(expected[m], MARGIN_VALUE) << "round " << round;
                ASSERT_EQ(expected[expected.size() - 1 - m], MARGIN_VALUE) << "round " << round;
            }
            ++tally.calls;
            for (int i = 0; i < MIXED_VOICE_COUNT; ++i)
                count_events(tally, before[i], reference[i]);

            for (size_t k = 0; k < others.size(); ++k) {
                SCOPED_TRACE(others[k].name);
                std::vector<float> out = c.buffers[call];
                mix_on(others[k], voices[k].data(), out.data() + MARGIN, frames,
                       controls_of(c, scratch));
                ASSERT_EQ(std::memcmp(out.data(), expected.data(), out.size() * sizeof(float)), 0)
                    << "round " << round << ", call " << call << ", " << frames << " frames";
                for (int i = 0; i < VOICE_COUNT; ++i)
                    ASSERT_EQ(std::memcmp(&voices[k][i], &reference[i], sizeof(Voice)), 0)
                        << "round " << round << ", call " << call << ", voice " << i;
            }
        }
    }
    std::cout << tally.calls << " calls: " << tally.ended << " voices ended, " << tally.turned
              << " turns, " << tally.ramps_ended << " ramps ended\n";
    EXPECT_GT(tally.calls, 4000);
    EXPECT_GT(tally.ended, 1000);
    EXPECT_GT(tally.turned, 1000);
    EXPECT_GT(tally.ramps_ended, 1000);
    for (int calls : per_interpolation)
        EXPECT_GT(calls, 1000);
}

// Any double of magnitude between 2^-60 and 2, so that a running sum of gains rounds at most
// additions (the mixer's own gains and steps are floats, whose double sums are mostly exact).
double random_double(Random& r) {
    double mantissa = 1.0 + static_cast<double>(r.bits() >> 12) * 0x1p-52;
    double x = std::ldexp(mantissa, -static_cast<int>(r.below(61)));
    return r.chance(50) ? -x : x;
}

// The kernels on their own, on segments that lie inside the buffer: positions, the float sums
// and the running gains left behind must be the same bits, whatever the gains.
TEST(MixerPaths, EveryKernelMatchesTheScalarKernelOnItsSegments) {
    Random r{std::mt19937_64{99}};
    constexpr uint32_t LENGTH = 4000;
    std::vector<int16_t> data(LENGTH);
    for (int16_t& value : data)
        value = static_cast<int16_t>(r.bits());
    for (int round = 0; round < 4000; ++round) {
        // At most 5 frames a step over at most 300 frames, from the middle of the buffer.
        uint32_t frames = static_cast<uint32_t>(random_span(r) % 300) + 1;
        uint64_t step = (uint64_t{r.below(5)} << 32) | (r.bits() & 0xFFFFFFFFu);
        if (r.chance(50)) step = ~step + 1;
        SamplePosition p = {(uint64_t{1600 + r.below(800)} << 32) | (r.bits() & 0xFFFFFFFFu)};
        double gains[4] = {random_double(r), random_double(r), random_double(r), random_double(r)};
        bool ramped = r.chance(50);
        struct Result {
            SamplePosition end;
            double left;
            double right;
        };
        auto run = [&](MixerPath path, std::vector<float>& out) {
            const MixerKernels& kernels = mixer_kernels(path);
            Result result = {{}, gains[0], gains[1]};
            float* at = out.data() + MARGIN;
            result.end = ramped ? kernels.ramped(data.data(), data.size(), p, step, at, frames,
                                                 result.left, result.right, gains[2], gains[3])
                                : kernels.constant(data.data(), data.size(), p, step, at, frames,
                                                   gains[0], gains[1], gains[2], gains[3]);
            return result;
        };

        std::vector<float> start = random_mix_buffer(r, static_cast<int32_t>(frames));
        if (r.chance(50)) {
            // Sums that cancel each product down to its rounding error: there, a multiply and
            // add fused into one rounding would change the float often.
            std::vector<float> alone(start.size(), 0.0f);
            run(MixerPath::scalar, alone);
            for (size_t i = MARGIN; i < start.size() - MARGIN; ++i)
                start[i] = -alone[i];
        }
        std::vector<float> expected = start;
        Result reference = run(MixerPath::scalar, expected);
        for (MixerPath path : mixer_paths()) {
            SCOPED_TRACE(mixer_path_name(path));
            std::vector<float> out = start;
            Result result = run(path, out);
            ASSERT_EQ(result.end.value, reference.end.value) << "round " << round;
            ASSERT_EQ(std::memcmp(out.data(), expected.data(), out.size() * sizeof(float)), 0)
                << "round " << round << ", " << frames << " frames";
            ASSERT_EQ(std::memcmp(&result.left, &reference.left, sizeof(double)), 0)
                << "round " << round;
            ASSERT_EQ(std::memcmp(&result.right, &reference.right, sizeof(double)), 0)
                << "round " << round;
        }
    }
}

// Floats as the mix can hold them and worse: ties, the clamping edges, infinities, NaNs of
// either sign and any payload, subnormals and far-out values.
float random_pcm_input(Random& r) {
    const float specials[] = {0.5f,
                              -0.5f,
                              1.5f,
                              -1.5f,
                              2.5f,
                              -2.5f,
                              32766.5f,
                              32767.5f,
                              -32768.5f,
                              -32767.5f,
                              32768.0f,
                              -32769.0f,
                              39999.5f,
                              40000.0f,
                              -40000.0f,
                              40000.5f,
                              -40001.0f,
                              1e30f,
                              -1e30f,
                              -0.0f,
                              0x1p-149f,
                              -0x1p-149f,
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()};
    switch (r.below(5)) {
    case 0:
        return specials[r.below(std::size(specials))];
    case 1: { // any bit pattern: NaNs, infinities, subnormals
        uint32_t bits = static_cast<uint32_t>(r.bits());
        float x;
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }
    case 2:
        return static_cast<float>(static_cast<int32_t>(r.below(90001)) - 45000) + 0.5f;
    default:
        return static_cast<float>(static_cast<int32_t>(r.below(80001)) - 40000) /
               static_cast<float>(1 + r.below(16));
    }
}

TEST(MixerPaths, EveryPathConvertsToTheSamePcm) {
    Random r{std::mt19937_64{7}};
    for (int round = 0; round < 3000; ++round) {
        int32_t frames = random_span(r);
        std::vector<float> src(2 * static_cast<size_t>(frames));
        for (float& x : src)
            x = random_pcm_input(r);
        std::vector<int16_t> expected(src.size() + MARGIN, 0x5A5A);
        mixer_to_pcm16_with(MixerPath::scalar, expected.data(), src.data(), frames);
        for (MixerPath path : mixer_paths()) {
            SCOPED_TRACE(mixer_path_name(path));
            std::vector<int16_t> out(src.size() + MARGIN, 0x5A5A);
            mixer_to_pcm16_with(path, out.data(), src.data(), frames);
            ASSERT_EQ(std::memcmp(out.data(), expected.data(), out.size() * sizeof(int16_t)), 0)
                << "round " << round << ", " << frames << " frames";
        }
        std::vector<int16_t> by_default(src.size() + MARGIN, 0x5A5A);
        mixer_to_pcm16(by_default.data(), src.data(), frames);
        ASSERT_EQ(by_default, expected) << "round " << round;
    }
}

} // namespace
