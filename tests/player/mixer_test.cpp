// The mixer: interpolation, gains and ramps, loop wraps, the end of a sample, PCM conversion.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numeric>

#include "player/mixer.h"
#include "test_voices.h"

namespace {

class Mixer : public ::testing::Test {
  protected:
    // Mixes `frames` frames of the test's voices into a buffer that starts at `fill` everywhere.
    std::vector<float> mix(int32_t frames, float fill = 0.0f) {
        std::vector<float> out(2 * static_cast<size_t>(frames) + 2, fill);
        mixer_mix(voices.data(), out.data(), frames);
        return out;
    }

    std::vector<Voice> voices = std::vector<Voice>(VOICE_COUNT);
};

std::vector<int16_t> ramp_values(size_t count, int16_t scale = 1) {
    std::vector<int16_t> v(count);
    for (size_t i = 0; i < count; ++i)
        v[i] = static_cast<int16_t>(i * scale);
    return v;
}

struct InterpolationCase {
    const char* what;
    int16_t at_10;
    int16_t at_11;
    uint32_t fraction;
    int32_t target_left;
    int32_t target_right;
    float left;
    float right;
};

TEST_F(Mixer, InterpolatesAndAppliesTargetGains) {
    const InterpolationCase cases[] = {
        {"half a frame", 100, 200, 0x80000000u, 255, 255, 150.0f, 150.0f},
        {"a quarter frame", 100, 200, 0x40000000u, 255, 255, 125.0f, 125.0f},
        {"falling values", -100, -200, 0x80000000u, 255, 255, -150.0f, -150.0f},
        {"whole frame, unity gain", 1234, -5, 0, 255, 255, 1234.0f, 1234.0f},
        {"left only", 100, 200, 0x80000000u, 255, 0, 150.0f, 0.0f},
        {"right only", 100, 200, 0x80000000u, 0, 255, 0.0f, 150.0f},
    };
    for (const InterpolationCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestSample s;
        std::vector<int16_t> values(40, 0);
        values[10] = c.at_10;
        values[11] = c.at_11;
        make_sample(s, values, LOOP_NONE);
        voices[0] = playing_voice(&s.sample, 10, c.fraction, 0, 0);
        settle_gains(voices[0], c.target_left, c.target_right);
        // A step of zero holds the position: both frames read the same place, one through the
        // pair loop's target gains and one through the odd frame's current gains.
        std::vector<float> out = mix(3);
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_EQ(out[2 * frame], c.left) << "frame " << frame;
            EXPECT_EQ(out[2 * frame + 1], c.right) << "frame " << frame;
        }
    }
}

TEST_F(Mixer, UnityGainReproducesTheSampleOnBothChannels) {
    TestSample s;
    std::vector<int16_t> values = {0, 1, -1, 32767, -32768, 1000, -999, 12345, 7, 8};
    make_sample(s, values, LOOP_NONE);
    voices[0] = playing_voice(&s.sample, 0, 0, 1, 0);
    settle_gains(voices[0], 255, 255);
    std::vector<float> out = mix(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(out[2 * i], values[i]) << i;
        EXPECT_EQ(out[2 * i + 1], values[i]) << i;
    }
}

TEST_F(Mixer, NoteFadesInLinearlyOverTheRampAndSettlesOnItsTargets) {
    TestSample s;
    make_sample(s, std::vector<int16_t>(64, 1000), LOOP_FORWARD, 0, 64);
    voices[0] = playing_voice(&s.sample, 0, 0, 1, 0);
    start_gains(voices[0], 127, 127);
    std::vector<float> out = mix(132);

    // The gains are kept as integers between segments (here at the loop wrap, frame 64), within
    // half a unit of 1/65280.
    double full = 1000.0 * 127 / 255;
    for (int frame = 0; frame < 128; ++frame) {
        EXPECT_NEAR(out[2 * frame], full * frame / 128, 0.01) << frame;
        EXPECT_NEAR(out[2 * frame + 1], full * frame / 128, 0.01) << frame;
    }
    float settled = out[2 * 128];
    EXPECT_NEAR(settled, full, 0.001);
    for (int frame = 128; frame < 132; ++frame)
        EXPECT_EQ(out[2 * frame], settled) << frame;

    const Voice& v = voices[0];
    EXPECT_EQ(v.current_left, 127 * 256);
    EXPECT_EQ(v.current_right, 127 * 256);
    EXPECT_EQ(v.ramp_remaining, 0);
    EXPECT_EQ(v.ramp_step_left, 0.0f);
    EXPECT_EQ(v.ramp_step_right, 0.0f);
}

TEST_F(Mixer, RampEndSplitsABlockWithoutAGapInPosition) {
    TestSample s;
    make_sample(s, ramp_values(2000), LOOP_NONE);
    voices[0] = playing_voice(&s.sample, 0, 0, 1, 0);
    start_gains(voices[0], 255, 255);
    std::vector<float> out = mix(884);

    // Value k is played at frame k: from frame 128 on at exactly gain 1.
    for (int frame = 0; frame < 128; ++frame)
        EXPECT_NEAR(out[2 * frame], frame * (frame / 128.0), 0.01) << frame;
    for (int frame = 128; frame < 884; ++frame) {
        EXPECT_EQ(out[2 * frame], frame) << frame;
        EXPECT_EQ(out[2 * frame + 1], frame) << frame;
    }
    EXPECT_EQ(voices[0].position, 884u);
    EXPECT_EQ(voices[0].position_frac, 0u);
}

TEST_F(Mixer, RampRunsOnAcrossCallsAndRestartsWhenTargetsChange) {
    TestSample s;
    make_sample(s, std::vector<int16_t>(64, 1000), LOOP_FORWARD, 0, 64);
    voices[0] = playing_voice(&s.sample, 0, 0, 1, 0);
    start_gains(voices[0], 200, 100);
    Voice& v = voices[0];

    mix(64);
    EXPECT_EQ(v.ramp_remaining, 64);
    EXPECT_NEAR(v.current_left, 100 * 256, 2);
    EXPECT_NEAR(v.current_right, 50 * 256, 2);
    float step_left = v.ramp_step_left;
    EXPECT_NEAR(step_left, 200.0 / 255 / 128, 1e-9);

    mix(10); // the same ramp goes on
    EXPECT_EQ(v.ramp_remaining, 54);
    EXPECT_EQ(v.ramp_step_left, step_left);

    v.target_left = 0; // a new target: a full new ramp from the gains reached so far
    int32_t reached_left = v.current_left;
    int32_t reached_right = v.current_right;
    mix(1);
    EXPECT_EQ(v.ramp_remaining, 127);
    EXPECT_NEAR(v.ramp_step_left, -(reached_left >> 8) / 255.0 / 128, 1e-9);
    EXPECT_NEAR(v.ramp_step_right, (100 - (reached_right >> 8)) / 255.0 / 128, 1e-9);

    mix(127);
    EXPECT_EQ(v.ramp_remaining, 0);
    EXPECT_EQ(v.current_left, 0);
    EXPECT_EQ(v.current_right, 100 * 256);
}

TEST_F(Mixer, UnloopedSampleEndsAndLeavesTheRestOfTheSpanUntouched) {
    TestSample s;
    std::vector<int16_t> values(1000);
    std::iota(values.begin(), values.end(), 1);
    make_sample(s, values, LOOP_NONE);
    voices[0] = playing_voice(&s.sample, 0, 0, 1, 0);
    settle_gains(voices[0], 255, 255);
    std::vector<float> out = mix(1200, 0.5f);

    for (int frame = 0; frame < 1000; ++frame)
        EXPECT_EQ(out[2 * frame], frame + 1.5f) << frame;
    for (int frame = 1000; frame < 1200; ++frame) {
        EXPECT_EQ(out[2 * frame], 0.5f) << frame;
        EXPECT_EQ(out[2 * frame + 1], 0.5f) << frame;
    }
    EXPECT_EQ(voices[0].sample, nullptr);
    EXPECT_EQ(voices[0].position, 0u);
    EXPECT_EQ(voices[0].position_frac, 0u);

    mix(10); // an idle voice is skipped
    EXPECT_EQ(voices[0].sample, nullptr);
}

TEST_F(Mixer, EmptySampleGoesIdleWithoutReadingAnything) {
    voices[0] = playing_voice(&empty_sample, 0, 0, 1, 0);
    settle_gains(voices[0], 255, 255);
    std::vector<float> out = mix(16, 0.5f);
    for (float value : out)
        EXPECT_EQ(value, 0.5f);
    EXPECT_EQ(voices[0].sample, nullptr);
}

TEST_F(Mixer, OnlyTheFirstSixtyFourVoicesAreMixed) {
    TestSample s;
    make_sample(s, std::vector<int16_t>(8, 100), LOOP_FORWARD, 0, 8);
    for (int i : {0, 63, 64, 255}) {
        voices[i] = playing_voice(&s.sample, 0, 0, 1, 0);
        settle_gains(voices[i], 255, 255);
    }
    std::vector<float> out = mix(4);
    EXPECT_EQ(out[0], 200.0f);
    EXPECT_EQ(voices[63].position, 4u);
    EXPECT_EQ(voices[64].position, 0u);
    EXPECT_EQ(voices[255].position, 0u);
}

TEST_F(Mixer, ForwardLoopWrapsToItsStartAndInterpolatesIntoTheGuard) {
    TestSample s;
    make_sample(s, ramp_values(300, 10), LOOP_FORWARD, 100, 100);
    voices[0] = playing_voice(&s.sample, 198, 0, 1, 0);
    settle_gains(voices[0], 255, 255);
    std::vector<float> out = mix(3);
    EXPECT_EQ(out[0], 1980.0f);
    EXPECT_EQ(out[2], 1990.0f);
    EXPECT_EQ(out[4], 1000.0f); // position 199 + 1 became 100
    EXPECT_EQ(voices[0].position, 101u);

    // Between 199 and 200 the value runs toward the guard, a copy of value 100.
    voices[0] = playing_voice(&s.sample, 199, 0x80000000u, 1, 0);
    settle_gains(voices[0], 255, 255);
    out = mix(2);
    EXPECT_EQ(out[0], (1990.0f + 1000.0f) / 2);
    EXPECT_EQ(voices[0].position, 101u);
    EXPECT_EQ(voices[0].position_frac, 0x80000000u);
}

struct PingPongCase {
    const char* what;
    uint32_t position;
    uint32_t fraction;
    int32_t direction;
    int32_t frames;
    uint32_t expected_position;
    uint32_t expected_fraction;
    int32_t expected_direction;
};

TEST_F(Mixer, PingPongLoopTurnsOneUnitShortOfEachEnd) {
    // Loop frames 10..19: the end is 20.
    const PingPongCase cases[] = {
        {"reaches the end exactly", 18, 0, DIRECTION_FORWARD, 2, 19, 0xFFFFFFFFu,
         DIRECTION_BACKWARD},
        {"reaches the start exactly", 11, 0, DIRECTION_BACKWARD, 1, 9, 0xFFFFFFFFu,
         DIRECTION_FORWARD},
        {"overshoots the end by half a frame", 19, 0x80000000u, DIRECTION_FORWARD, 1, 19,
         0x7FFFFFFFu, DIRECTION_BACKWARD},
        {"goes on backward after turning", 18, 0, DIRECTION_FORWARD, 4, 17, 0xFFFFFFFEu,
         DIRECTION_BACKWARD},
        // Back at the start 2 units below it (one unit short at the end, one bit dropped).
        {"a full round trip", 10, 0, DIRECTION_FORWARD, 20, 10, 1, DIRECTION_FORWARD},
    };
    for (const PingPongCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestSample s;
        make_sample(s, ramp_values(30, 10), LOOP_PINGPONG, 10, 10);
        voices[0] = playing_voice(&s.sample, c.position, c.fraction, 1, 0);
        voices[0].direction = c.direction;
        settle_gains(voices[0], 255, 255);
        mix(c.frames);
        EXPECT_EQ(voices[0].position, c.expected_position);
        EXPECT_EQ(voices[0].position_frac, c.expected_fraction);
        EXPECT_EQ(voices[0].direction, c.expected_direction);
        EXPECT_EQ(voices[0].sample, &s.sample);
    }
}

TEST_F(Mixer, PingPongLoopAtFrameZeroReadsNothingBeforeTheSample) {
    // A backward voice that stops a hair above frame 0 is mirrored to just below it.
    TestSample s;
    make_sample(s, std::vector<int16_t>(100, 1000), LOOP_PINGPONG, 0, 100);
    voices[0] = playing_voice(&s.sample, 0, 0x40, 1, 0);
    voices[0].direction = DIRECTION_BACKWARD;
    settle_gains(voices[0], 255, 255);
    std::vector<float> out = mix(2);

    // The first frame plays at -1 + (2^32 - 0x41) / 2^32, between a 0 and value 0 (1000).
    double weight = (0xFFFFFFBFu >> 1) * 0x1p-31;
    EXPECT_EQ(out[0], static_cast<float>(weight * 1000.0));
    EXPECT_EQ(out[2], 1000.0f);
    EXPECT_EQ(voices[0].direction, DIRECTION_FORWARD);
    EXPECT_EQ(voices[0].position, 1u);
}

// The forward wrap as a loop of subtractions, for loops long enough to run it in a test.
uint32_t wrap_by_subtraction(uint32_t position, uint32_t loop_start, uint32_t loop_length) {
    uint32_t end = loop_start + loop_length;
    do
        position -= loop_length;
    while (position >= end);
    return position;
}

TEST_F(Mixer, ForwardWrapFromJustShortOfTheEndMatchesRepeatedSubtraction) {
    // The boundary division works on 24.8-bit distances, so a voice within 256 units of its loop
    // end counts as arrived there and wraps while its whole frame is still end - 1.
    struct Case {
        uint32_t loop_start;
        uint32_t loop_length;
    };
    for (Case c : {Case{0, 1000}, Case{0, 3000}, Case{0, 4097}, Case{5, 1000}, Case{700, 12}}) {
        SCOPED_TRACE(testing::Message() << c.loop_start << " + " << c.loop_length);
        uint32_t end = c.loop_start + c.loop_length;
        TestSample s;
        make_sample(s, ramp_values(end + 4), LOOP_FORWARD, c.loop_start, c.loop_length);
        voices[0] = playing_voice(&s.sample, end - 1, 0xFFFFFF80u, 1, 0);
        settle_gains(voices[0], 255, 255);
        std::vector<float> out = mix(1);
        uint32_t wrapped = wrap_by_subtraction(end - 1, c.loop_start, c.loop_length);
        EXPECT_EQ(voices[0].position, wrapped + 1);
        EXPECT_EQ(voices[0].position_frac, 0xFFFFFF80u);
        EXPECT_NEAR(out[0], wrapped + 1, 0.001);
    }
}

TEST_F(Mixer, ForwardLoopWhoseLengthDividesTheRangeDoesNotHangShortOfItsEnd) {
    // Wrapping through the top of the 32-bit range would land on the frame the voice left and
    // meet the same boundary again and again without playing: it goes just below frame 0.
    TestSample s;
    make_sample(s, std::vector<int16_t>(256, 1000), LOOP_FORWARD, 0, 256);
    voices[0] = playing_voice(&s.sample, 255, 0xFFFFFF80u, 1, 0);
    settle_gains(voices[0], 255, 255);
    std::vector<float> out = mix(3);
    EXPECT_EQ(out[0], static_cast<float>((0xFFFFFF80u >> 1) * 0x1p-31 * 1000.0));
    EXPECT_EQ(out[2], 1000.0f);
    EXPECT_EQ(voices[0].position, 2u);
}

TEST_F(Mixer, AVoiceStandingStillInALoopFromFrameZeroKeepsPlayingItsFrame) {
    // Step 0: every few hundred frames the boundary plan says the loop end is reached and the
    // wrap brings the voice back to the frame it stands on; it goes on playing that frame.
    TestSample s;
    std::vector<int16_t> values(16);
    std::iota(values.begin(), values.end(), int16_t{1000});
    make_sample(s, values, LOOP_FORWARD, 0, 16);
    voices[0] = playing_voice(&s.sample, 13, 0, 0, 0);
    settle_gains(voices[0], 255, 255);
    std::vector<float> out = mix(884);
    for (int frame = 0; frame < 884; ++frame)
        ASSERT_EQ(out[2 * frame], 1013.0f) << "frame " << frame;
    EXPECT_EQ(voices[0].position, 13u);
}

TEST_F(Mixer, AVoiceAtZeroGainAddsNothingAndMovesOnAsAnAudibleOneWould) {
    struct Case {
        const char* what;
        uint8_t loop_type;
        uint32_t position;
        uint32_t fraction;
        uint32_t step;
        uint32_t step_frac;
        int32_t direction;
    };
    const Case cases[] = {
        {"forward loop, fractional step", LOOP_FORWARD, 3, 0x12345678u, 1, 0x9ABCDEF1u,
         DIRECTION_FORWARD},
        {"forward loop, odd step fraction", LOOP_FORWARD, 150, 1, 0, 0x7FFFFFFFu,
         DIRECTION_FORWARD},
        {"ping-pong loop, backward", LOOP_PINGPONG, 180, 0x80000000u, 2, 0x10001u,
         DIRECTION_BACKWARD},
        {"unlooped: runs off the end", LOOP_NONE, 100, 0, 1, 0x40000000u, DIRECTION_FORWARD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSample s;
        make_sample(s, ramp_values(200, 100), c.loop_type, 40, 160);
        voices[0] = playing_voice(&s.sample, c.position, c.fraction, c.step, c.step_frac);
        voices[0].direction = c.direction;
        std::vector<Voice> silent_voices(VOICE_COUNT);
        silent_voices[0] = voices[0];
        settle_gains(voices[0], 255, 128);
        settle_gains(silent_voices[0], 0, 0);
        std::vector<float> silent(2 * 883 + 2, -0.0f);
        std::vector<float> audible(2 * 883 + 2, 0.0f);
        // Blocks of odd length, so that the odd last frame with its own gains comes up too.
        for (int block = 0; block < 3; ++block) {
            mixer_mix(silent_voices.data(), silent.data(), 883);
            mixer_mix(voices.data(), audible.data(), 883);
        }
        for (float value : silent)
            ASSERT_TRUE(value == 0.0f && std::signbit(value)) << "the buffer was written";
        EXPECT_NE(audible[2], 0.0f);
        const Voice& v = silent_voices[0];
        EXPECT_EQ(v.sample, voices[0].sample);
        EXPECT_EQ(v.position, voices[0].position);
        EXPECT_EQ(v.position_frac, voices[0].position_frac);
        EXPECT_EQ(v.direction, voices[0].direction);
    }
}

TEST_F(Mixer, DegenerateLoopsAndStepsNeitherHangNorDivideByZero) {
    TestSample empty_loop;
    make_sample(empty_loop, std::vector<int16_t>(20, 100), LOOP_FORWARD, 10, 0);
    TestSample empty_pingpong;
    make_sample(empty_pingpong, std::vector<int16_t>(20, 100), LOOP_PINGPONG, 10, 0);
    voices[0] = playing_voice(&empty_loop.sample, 8, 0, 1, 0);
    voices[1] = playing_voice(&empty_pingpong.sample, 8, 0, 1, 0);
    // A step below 256 units counts nothing in the 24.8 division.
    TestSample looped;
    make_sample(looped, std::vector<int16_t>(20, 100), LOOP_FORWARD, 0, 20);
    voices[2] = playing_voice(&looped.sample, 3, 0, 0, 100);
    for (int i = 0; i < 3; ++i)
        settle_gains(voices[i], 255, 255);

    mix(884);
    EXPECT_EQ(voices[0].sample, nullptr); // a loop of no length ends like no loop
    EXPECT_EQ(voices[1].sample, nullptr);
    EXPECT_EQ(voices[2].position, 3u);
    EXPECT_EQ(voices[2].position_frac, 884u * 100);
}

// Each interpolation at a quarter frame between frames 10 and 11, where the sample holds
// 0, 0, ..., 0 at 8, 100 at 9, 400 at 10, 200 at 11, -300 at 12: none holds frame 10, linear
// goes a quarter of the way to 200, the cubic follows the curve through 9..12 (Catmull-Rom:
// 400 + t(c + t(b + t a)) with a = 0.5(3(400 - 200) - 300 - 100) = 100,
// b = 100 - 1000 + 400 + 150 = -350, c = 0.5(200 - 100) = 50, at t = 1/4: 400 + 12.5 - 21.875
// + 1.5625 = 392.1875). On a straight line the cubic is the line itself.
TEST_F(Mixer, EachInterpolationFindsItsValueBetweenFrames) {
    struct Case {
        Interpolation interpolation;
        bool straight_line;
        float expected;
    };
    const Case cases[] = {
        {Interpolation::none, false, 400.0f},
        {Interpolation::linear, false, 350.0f},
        {Interpolation::cubic, false, 392.1875f},
        {Interpolation::cubic, true, 1025.0f},
        {Interpolation::none, true, 1000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.interpolation));
        TestSample s;
        std::vector<int16_t> values(40, 0);
        if (c.straight_line) {
            values = ramp_values(40, 100);
        } else {
            values[9] = 100;
            values[10] = 400;
            values[11] = 200;
            values[12] = -300;
        }
        make_sample(s, values, LOOP_NONE);
        voices[0] = playing_voice(&s.sample, 10, 0x40000000u, 0, 0);
        settle_gains(voices[0], 255, 255);
        std::vector<float> out(4, 0.0f);
        MixerControls controls;
        controls.interpolation = c.interpolation;
        mixer_mix(voices.data(), out.data(), 1, controls);
        EXPECT_EQ(out[0], c.expected);
        EXPECT_EQ(out[1], c.expected);
    }
}

// The cubic reads a frame before and two after: at the sample's first frame and its last, those
// outside the buffer read as 0 (the value before the sample in the fixture would show).
TEST_F(Mixer, CubicReadsNothingOutsideTheSample) {
    TestSample s;
    make_sample(s, {1000, 1000, 1000, 1000}, LOOP_NONE);
    voices[0] = playing_voice(&s.sample, 0, 0x80000000u, 1, 0);
    settle_gains(voices[0], 255, 255);
    std::vector<float> out(2 * 5, 0.0f);
    MixerControls controls;
    controls.interpolation = Interpolation::cubic;
    mixer_mix(voices.data(), out.data(), 5, controls);
    // Frame 0.5 from (0 before, 1000, 1000, 1000): a = 500, b = -1000, c = 500, so
    // 1000 + 0.5(500 + 0.5(-1000 + 0.5 * 500)).
    EXPECT_EQ(out[0], 1062.5f);
    EXPECT_EQ(out[2], 1000.0f); // 1.5: all four inside
    EXPECT_EQ(voices[0].sample, nullptr); // played out after frame 3
}

// A channel's gain scales its voices (both of them, i and i + 32) and no other; 0 mutes them,
// yet they move on as heard voices do.
TEST_F(Mixer, ChannelGainsScaleAndMuteTheirOwnVoices) {
    TestSample s;
    make_sample(s, std::vector<int16_t>(64, 1000), LOOP_NONE);
    for (int i : {0, 1, 33})
        voices[i] = playing_voice(&s.sample, 0, 0, 1, 0), settle_gains(voices[i], 255, 255);
    std::array<float, MAX_CHANNELS> gains;
    gains.fill(1.0f);
    gains[1] = 0.0f; // voices 1 and 33
    gains[0] = 0.25f;
    std::vector<float> scratch(2 * 8);
    MixerControls controls;
    controls.channel_gains = gains.data();
    controls.scratch = scratch.data();
    std::vector<float> out(2 * 8, 0.0f);
    mixer_mix(voices.data(), out.data(), 8, controls);
    for (float value : out)
        EXPECT_EQ(value, 250.0f);
    for (int i : {0, 1, 33})
        EXPECT_EQ(voices[i].position, 8u) << "voice " << i;
}

TEST(MixerToPcm16, RoundsToNearestEvenAndClamps) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<float, int16_t>> cases = {
        {40000.0f, 32767}, {-40000.0f, -32768}, {2.5f, 2},           {3.5f, 4},
        {-2.5f, -2},       {-3.5f, -4},         {0.49f, 0},          {-0.5f, 0},
        {32767.4f, 32767}, {32767.5f, 32767},   {-32768.5f, -32768}, {-32767.6f, -32768},
        {1234.0f, 1234},   {inf, 32767},        {-inf, -32768},      {-1.5f, -2},
    };
    std::vector<float> src;
    for (const auto& c : cases)
        src.push_back(c.first);
    std::vector<int16_t> dst(src.size(), 99);
    mixer_to_pcm16(dst.data(), src.data(), static_cast<int32_t>(src.size() / 2));
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(dst[i], cases[i].second) << src[i];
}

TEST(MixerToPcm16, WritesNothingForNoFramesOrANullPointer) {
    float src[4] = {1, 2, 3, 4};
    int16_t dst[4] = {9, 9, 9, 9};
    mixer_to_pcm16(dst, src, 0);
    mixer_to_pcm16(dst, src, -2);
    mixer_to_pcm16(nullptr, src, 2);
    mixer_to_pcm16(dst, nullptr, 2);
    for (int16_t value : dst)
        EXPECT_EQ(value, 9);
}

} // namespace
