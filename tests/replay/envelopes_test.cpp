// Envelope values, fade-out and auto-vibrato per tick, as the voice update receives them.
#include <gtest/gtest.h>

#include "replay/envelopes.h"
#include "tests/replay/replay_fixture.h"

namespace {

using Points = std::vector<EnvelopePoint>;

void set_volume_envelope(Instrument& instrument, const Points& points, uint8_t flags,
                         int sustain = 0, int loop_start = 0, int loop_end = 0) {
    for (size_t p = 0; p < points.size(); p++)
        instrument.volume_envelope[p] = points[p];
    instrument.volume_point_count = static_cast<uint8_t>(points.size());
    instrument.volume_envelope_flags = flags;
    instrument.volume_sustain = static_cast<uint8_t>(sustain);
    instrument.volume_loop_start = static_cast<uint8_t>(loop_start);
    instrument.volume_loop_end = static_cast<uint8_t>(loop_end);
}

const Points FALLING = {{0, 64}, {10, 0}};

} // namespace

// Row 0: a note on an instrument with the falling envelope; the row lasts 12 ticks.
TEST(VolumeEnvelope, FallsFromPointToPointAndStopsOnTheLast) {
    TestSong t(1);
    set_volume_envelope(t.instrument(), FALLING, ENVELOPE_ON);
    t.pattern({"C-4 01 .. ..."});
    t.start(12);
    EXPECT_EQ(t.per_tick(12, [&] { return t.channel(0).volume_env.value; }),
              (std::vector<int>{64, 57, 51, 44, 38, 32, 25, 19, 12, 6, 0, 0}));
    EXPECT_EQ(t.channel(0).volume_env.done, 1);
    EXPECT_EQ(t.voice(0).mix_volume, 0);
}

// Row 0: a note held on the sustain point; row 1: key-off, after which the envelope falls.
TEST(VolumeEnvelope, HoldsOnTheSustainPointUntilKeyOff) {
    TestSong t(1);
    set_volume_envelope(t.instrument(), FALLING, ENVELOPE_ON | ENVELOPE_SUSTAIN, 0);
    t.pattern({"C-4 01 .. ...", "=== .. .. ..."}, 8);
    t.start(4);
    EXPECT_EQ(t.per_tick(4, [&] { return t.channel(0).volume_env.value; }),
              (std::vector<int>{64, 64, 64, 64}));
    EXPECT_EQ(t.per_tick(4, [&] { return t.channel(0).volume_env.value; }),
              (std::vector<int>{64, 57, 51, 44}));
}

// Row 0: a note whose envelope loops between points 1 and 2; row 1: key-off, the loop goes on.
TEST(VolumeEnvelope, LoopsBetweenItsPointsAlsoAfterKeyOff) {
    TestSong t(1);
    set_volume_envelope(t.instrument(), {{0, 0}, {4, 64}, {8, 32}, {12, 0}},
                        ENVELOPE_ON | ENVELOPE_LOOP, 0, 1, 2);
    t.pattern({"C-4 01 .. ...", "=== .. .. ..."}, 8);
    t.start(6);
    EXPECT_EQ(t.per_tick(16, [&] { return t.channel(0).volume_env.value; }),
              (std::vector<int>{0, 16, 32, 48, 64, 56, 48, 40, 64, 56, 48, 40, 64, 56, 48, 40}));
}

// Row 0: a note; row 1: key-off. A file fadeout of 4096 is stored as 8192.
TEST(FadeOut, SilencesOnTheEighthTickFromKeyOff) {
    TestSong t(1);
    Instrument& instrument = t.instrument();
    set_volume_envelope(instrument, {{0, 64}, {1, 64}}, ENVELOPE_ON);
    instrument.fadeout = 8192;
    t.pattern({"C-4 01 .. ...", "=== .. .. ..."}, 8);
    t.start(3);
    t.ticks(3);
    EXPECT_EQ(t.channel(0).fadeout_volume, 65536);
    EXPECT_EQ(t.per_tick(9, [&] { return t.channel(0).fadeout_volume; }),
              (std::vector<int>{57344, 49152, 40960, 32768, 24576, 16384, 8192, 0, 0}));
    EXPECT_EQ(t.voice(0).mix_volume, 0);
}

// Row 0: a note on an instrument without a volume envelope; row 1: key-off silences it at once.
TEST(KeyOff, WithoutVolumeEnvelopeSilencesOnItsRowTick) {
    TestSong t(1);
    t.instrument();
    t.pattern({"C-4 01 .. ...", "=== .. .. ..."}, 8);
    t.start(2);
    EXPECT_EQ(t.per_tick(4, [&] { return t.voice(0).mix_volume; }),
              (std::vector<int>{127, 127, 0, 0}));
}

// Row 0: K00 with a note: key-off acts at once, whatever its parameter.
TEST(KeyOff, EffectKActsOnItsRowTick) {
    TestSong t(1);
    t.instrument();
    t.pattern({"C-4 01 .. K05"});
    t.start(2);
    t.tick();
    EXPECT_EQ(t.channel(0).released, 1);
    EXPECT_EQ(t.voice(0).mix_volume, 0);
}

// Row 0: a note with L05 on the falling envelope: it continues from envelope tick 5. A
// position before the first point starts on that point, at its tick: the envelope then runs its
// first segment as written, never past the next point's value (nor, for a far first point, for
// tens of thousands of ticks until its 16.16 value overflows).
TEST(SetEnvelopePosition, ContinuesFromThePositionOnTheLine) {
    struct Case {
        Points points;
        const char* cell;
        std::vector<int> values;
    } cases[] = {
        {FALLING, "C-4 01 .. L05", {32, 25, 19, 12, 6, 0, 0}},
        {FALLING, "C-4 01 .. L0A", {0, 0, 0}}, // at the last point's tick
        {FALLING, "C-4 01 .. L30", {0, 0, 0}}, // beyond it
        {FALLING, "C-4 01 .. L00", {64, 57, 51}},
        {{{4, 64}, {14, 0}}, "C-4 01 .. L00", {64, 57, 51, 44, 38, 32, 25, 19, 12, 6, 0, 0}},
        {{{60000, 64}, {60001, 0}}, "C-4 01 .. LFF", {64, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TestSong t(1);
        set_volume_envelope(t.instrument(), c.points, ENVELOPE_ON);
        t.pattern({c.cell});
        t.start(31);
        EXPECT_EQ(
            t.per_tick(static_cast<int>(c.values.size()), [&] { return t.channel(0).volume_env.value; }),
            c.values)
            << c.cell;
    }
}

TEST(PanningEnvelope, MovesThePanOfTheVoice) {
    TestSong t(1);
    Instrument& instrument = t.instrument();
    instrument.panning_envelope[0] = {0, 32};
    instrument.panning_envelope[1] = {4, 64};
    instrument.panning_point_count = 2;
    instrument.panning_envelope_flags = ENVELOPE_ON;
    t.pattern({"C-4 01 .. ..."});
    t.start(8);
    // Centre panning: the envelope reaches 4 pan units per envelope unit.
    EXPECT_EQ(t.per_tick(6, [&] { return t.voice(0).mix_pan; }),
              (std::vector<int>{128, 160, 192, 224, 255, 255}));
}

// Envelopes outside the format play on without leaving their points: ticks that do not rise,
// a loop start beyond the points, more than 12 points, values above 64, a sustain index of 200.
TEST(VolumeEnvelope, MalformedEnvelopesStayInsideTheirPoints) {
    struct Case {
        const char* what;
        Points points;
        int count;
        uint8_t flags;
        int sustain, loop_start, loop_end;
        std::vector<int> values;
    } cases[] = {
        {"a point whose tick lies before the previous one is never reached",
         {{0, 64}, {2, 32}, {1, 0}, {20, 64}},
         4,
         ENVELOPE_ON,
         0,
         0,
         0,
         {64, 48, 32, 32, 32, 32}},
        {"equal ticks",
         {{0, 64}, {2, 32}, {2, 0}, {20, 64}},
         4,
         ENVELOPE_ON,
         0,
         0,
         0,
         {64, 48, 32, 32, 32, 32}},
        {"loop start beyond the points",
         {{0, 64}, {2, 32}},
         2,
         ENVELOPE_ON | ENVELOPE_LOOP,
         0,
         13,
         0,
         {64, 48, 32, 32, 32, 32}},
        {"loop start beyond the array",
         {{0, 64}, {2, 32}},
         2,
         ENVELOPE_ON | ENVELOPE_LOOP,
         0,
         250,
         1,
         {64, 48, 32, 32, 32, 32}},
        {"point count above 12 reads 12 points",
         {{0, 64},
          {1, 60},
          {2, 56},
          {3, 52},
          {4, 48},
          {5, 44},
          {6, 40},
          {7, 36},
          {8, 32},
          {9, 28},
          {10, 24},
          {11, 20}},
         200,
         ENVELOPE_ON,
         0,
         0,
         0,
         {64, 60, 56, 52, 48, 44, 40, 36, 32, 28, 24, 20, 20, 20}},
        {"values above 64 read as 64",
         {{0, 1000}, {2, 0}},
         2,
         ENVELOPE_ON,
         0,
         0,
         0,
         {64, 32, 0, 0}},
        {"sustain index beyond the points",
         {{0, 64}, {2, 32}},
         2,
         ENVELOPE_ON | ENVELOPE_SUSTAIN,
         200,
         0,
         0,
         {64, 48, 32, 32}},
    };
    for (const Case& c : cases) {
        TestSong t(1);
        Instrument& instrument = t.instrument();
        set_volume_envelope(instrument, c.points, c.flags, c.sustain, c.loop_start, c.loop_end);
        instrument.volume_point_count = static_cast<uint8_t>(c.count);
        t.pattern({"C-4 01 .. ..."});
        t.start(64);
        EXPECT_EQ(
            t.per_tick(static_cast<int>(c.values.size()), [&] { return t.channel(0).volume_env.value; }),
            c.values)
            << c.what;
    }
}

TEST(AutoVibrato, WaveformValues) {
    struct Case {
        int type, position, value;
    } cases[] = {
        {0, 0, 0},    {0, 64, 63},   {0, 192, -63},               // sine
        {1, 127, 64}, {1, 128, -64},                              // square
        {2, 0, 0},    {2, 127, -64}, {2, 128, 64},  {2, 255, 0},  // falling ramp
        {3, 0, 0},    {3, 128, 64},  {3, 129, -64}, {3, 255, -1}, // rising ramp
        {4, 64, 0},   {255, 64, 0},                               // outside the format: none
    };
    for (const Case& c : cases) {
        Instrument instrument{};
        instrument.vibrato_type = static_cast<uint8_t>(c.type);
        instrument.vibrato_depth = 64; // the offset is then the waveform value itself
        Channel channel{};
        channel.autovib_pos = c.position;
        channel_auto_vibrato(channel, instrument);
        EXPECT_EQ(channel.period_delta, c.value) << "type " << c.type << " position " << c.position;
        EXPECT_EQ(channel.update_flags, UPDATE_FREQUENCY);
    }
}

TEST(AutoVibrato, NegativeOffsetsRoundDown) {
    Instrument instrument{};
    instrument.vibrato_type = 0;
    instrument.vibrato_depth = 1;
    Channel channel{};
    channel.autovib_pos = 192;
    channel_auto_vibrato(channel, instrument);
    EXPECT_EQ(channel.period_delta, -1); // -63 >> 6, not 0
}

// Row 0: a note on an instrument with a square auto-vibrato.
TEST(AutoVibrato, SquareWaveAndSweepPerTick) {
    struct Case {
        int depth, sweep, rate;
        std::vector<int> deltas;
    } cases[] = {
        {8, 0, 64, {8, 8, -8, -8, 8, 8}},
        {16, 4, 0, {0, 4, 8, 12, 16, 16}},
        {16, 4, 128, {0, -4, 8, -12, 16, -16}},
        {0, 0, 64, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TestSong t(1);
        Instrument& instrument = t.instrument();
        instrument.vibrato_type = 1;
        instrument.vibrato_depth = static_cast<uint8_t>(c.depth);
        instrument.vibrato_sweep = static_cast<uint8_t>(c.sweep);
        instrument.vibrato_rate = static_cast<uint8_t>(c.rate);
        t.pattern({"C-4 01 .. ..."});
        t.start(8);
        EXPECT_EQ(t.per_tick(6, [&] { return t.channel(0).period_delta; }), c.deltas)
            << "depth " << c.depth << " sweep " << c.sweep << " rate " << c.rate;
    }
}
