// Tone portamento, vibrato, tremolo and tremor on a channel.
#include <gtest/gtest.h>

#include "replay/modulation.h"
#include "tests/replay/replay_fixture.h"

// Each case puts the bare shape in wave_control and checks the offset written to period_delta. On
// shape 0, positive positions give negative offsets: position 16 at depth 8 gives -60 and position
// -16 gives 60. Depth 0 gives 0.
TEST(Vibrato, OffsetByWaveformAndPosition) {
    struct Case {
        int shape, position, depth, delta;
    } cases[] = {
        {0, 0, 8, 0},
        {0, 16, 8, -60},
        {0, -16, 8, 60}, // (255 * 8) >> 5 with its low bits
                         // cleared
        {0, 8, 8, -44},
        {0, 8, 15, -84},
        {0, -32, 15, 0},
        {1, 8, 8, -16},
        {1, -8, 8, 12},
        {1, 31, 8, -60}, // ramp
        {2, 5, 8, -60},
        {2, -5, 8, 60},
        {3, 0, 8, -60}, // square
        {0, 16, 0, 0},
    };
    for (const Case& c : cases) {
        Channel channel{};
        channel.wave_control = static_cast<uint8_t>(c.shape);
        channel.vibrato_pos = static_cast<int8_t>(c.position);
        channel.vibrato_depth = static_cast<uint8_t>(c.depth);
        channel.period_delta = 999; // replaced, not added to
        channel_vibrato(channel);
        EXPECT_EQ(channel.period_delta, c.delta)
            << "shape " << c.shape << " position " << c.position << " depth " << c.depth;
        EXPECT_EQ(channel.vibrato_pos, c.position) << "the offset does not move the position";
    }
}

// With speed 15, each call adds 15 to vibrato_pos and keeps it in -32..31 by subtracting 64. The
// sequence runs 15, 30, then 45 becomes -19, followed by -4, 11 and 26.
TEST(Vibrato, PositionCyclesThroughMinus32To31) {
    Channel channel{};
    channel.vibrato_speed = 15;
    std::vector<int> positions;
    for (int i = 0; i < 6; i++) {
        channel_advance_vibrato(channel);
        positions.push_back(channel.vibrato_pos);
    }
    EXPECT_EQ(positions, (std::vector<int>{15, 30, -19, -4, 11, 26}));
}

// Sweeps every shape, depth 0..15, volume 0..64 and position -32..31, 266240 channels in all.
// ASSERT stops at the first combination whose heard volume leaves 0..64.
TEST(Tremolo, NeverPushesTheVolumeOutsideItsRange) {
    for (int shape = 0; shape < 4; shape++) {
        for (int depth = 0; depth < 16; depth++) {
            for (int volume = 0; volume <= 64; volume++) {
                for (int position = -32; position < 32; position++) {
                    Channel channel{};
                    // Tremolo takes its shape from the high nibble of wave_control, so the shape
                    // is shifted left by 4.
                    channel.wave_control = static_cast<uint8_t>(shape << 4);
                    channel.tremolo_depth = static_cast<uint8_t>(depth);
                    channel.tremolo_pos = static_cast<int8_t>(position);
                    channel.volume = volume;
                    channel_tremolo(channel);
                    int heard = channel.volume + channel.volume_delta;
                    ASSERT_GE(heard, 0)
                        << shape << " " << depth << " " << volume << " " << position;
                    ASSERT_LE(heard, 64)
                        << shape << " " << depth << " " << volume << " " << position;
                }
            }
        }
    }
}

// One call at depth 8 per case checks the clamped offset, the position moved on by the speed, and
// that UPDATE_VOLUME is the only flag. At volume 50, a raw offset of 31 is cut to 14 so the sum
// stays at 64. At volume 10, -31 is cut to -10.
TEST(Tremolo, OffsetByWaveformThenMovesThePosition) {
    struct Case {
        int shape, position, speed, volume, delta, next_position;
    } cases[] = {
        {0, 16, 8, 32, 31, 24},                           // (255 * 8) >> 6 with depth 8
        {0, -16, 8, 32, -31, -8}, {0, 16, 8, 50, 14, 24}, // cut to 64 - volume
        {0, -16, 8, 10, -10, -8},                         // cut to -volume
        {1, 8, 4, 32, 8, 12},                             // ramp
        {2, 20, 15, 32, 31, -29},                         // square; 35 folds back to -29
        {3, 16, 0, 32, 31, 16},                           // the fourth shape is a sine for tremolo
    };
    for (const Case& c : cases) {
        Channel channel{};
        channel.wave_control = static_cast<uint8_t>(c.shape << 4);
        channel.tremolo_pos = static_cast<int8_t>(c.position);
        channel.tremolo_speed = static_cast<uint8_t>(c.speed);
        channel.tremolo_depth = 8;
        channel.volume = c.volume;
        channel_tremolo(channel);
        EXPECT_EQ(channel.volume_delta, c.delta)
            << "shape " << c.shape << " position " << c.position;
        EXPECT_EQ(channel.tremolo_pos, c.next_position) << "shape " << c.shape;
        EXPECT_EQ(channel.update_flags, UPDATE_VOLUME);
    }
}

// Speed 2 moves the period 8 per call toward porta_target and clamps on it. From 4608 it goes to
// 4600 and 4592; 4584 would pass 4590, so it lands on 4590 and stays there. When the period
// already equals the target, it does not move, yet UPDATE_FREQUENCY is still set.
TEST(TonePorta, MovesFourUnitsPerSpeedStepAndStopsOnTheTarget) {
    struct Case {
        int from, target;
        std::vector<int> periods;
    } cases[] = {
        {4608, 4590, {4600, 4592, 4590, 4590}},
        {4590, 4608, {4598, 4606, 4608, 4608}},
        {4608, 4608, {4608, 4608}},
    };
    for (const Case& c : cases) {
        Channel channel{};
        channel.period = c.from;
        channel.porta_target = c.target;
        channel.porta_speed = 2;
        std::vector<int> periods;
        for (size_t i = 0; i < c.periods.size(); i++) {
            channel_tone_porta(channel);
            periods.push_back(channel.period);
        }
        EXPECT_EQ(periods, c.periods) << c.from << " to " << c.target;
        EXPECT_EQ(channel.update_flags, UPDATE_FREQUENCY);
    }
}

// tremor_on 2 and tremor_off 3 give a five-tick cycle: two ticks at volume 64, then three ticks
// whose volume_delta brings the sum to 0.
TEST(Tremor, SoundsXPlusOneTicksThenSilentYPlusOne) {
    Channel channel{};
    channel.volume = 64;
    channel.tremor_on = 2;  // x = 1
    channel.tremor_off = 3; // y = 2
    std::vector<int> heard;
    for (int tick = 0; tick < 10; tick++) {
        // The test clears volume_delta itself, so each reading shows only what that call wrote.
        channel.volume_delta = 0;
        channel_tremor(channel);
        heard.push_back(channel.volume + channel.volume_delta);
    }
    EXPECT_EQ(heard, (std::vector<int>{64, 64, 0, 0, 0, 64, 64, 0, 0, 0}));
}

// Row 0: T12 from the row tick on; row 1 goes on counting; row 2 names the instrument again,
// which restarts the count.
TEST(Tremor, CountCarriesOverRowsUntilAnInstrumentNumber) {
    TestSong t(1);
    t.instrument();
    t.pattern({"C-4 01 .. T12", "--- .. .. T00", "--- 01 .. T00"});
    // Speed 3 makes the nine probed ticks three rows of three ticks each.
    t.start(3);
    // On the plain cycle tick 7 would be silent. It reads 127 because row 2's instrument number
    // restarts the count on tick 6, which gives two sounding ticks from there.
    EXPECT_EQ(t.per_tick(9, [&] { return t.voice(0).mix_volume; }),
              (std::vector<int>{127, 127, 0, 0, 0, 127, 127, 127, 0}));
}
