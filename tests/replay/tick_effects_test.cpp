// The ticks after the row tick: slides, arpeggio, vibrato, retriggers, note cut and delay, as
// the channel and its voice show them tick by tick.
#include <gtest/gtest.h>

#include <tuple>

#include "tests/replay/replay_fixture.h"

namespace {

int triggered(TestSong& t) {
    return (t.channel(0).update_flags & UPDATE_TRIGGER) ? 1 : 0;
}

} // namespace

// Row 0: a C-4 with an arpeggio at speed 6; the row tick has no offset.
TEST(TickEffects, ArpeggioOffsets) {
    struct Case {
        bool linear;
        const char* cell;
        std::vector<int> deltas;
    } cases[] = {
        {true, "C-4 01 .. 037", {0, 192, 448, 0, 192, 448}},
        {false, "C-4 01 .. 037", {0, -273, -570, 0, -273, -570}}, // shorter Amiga periods
        {true, "C-4 01 .. 000", {0, 0, 0, 0, 0, 0}},
        {true, "C-4 01 .. 0C0", {0, 768, 0, 0, 768, 0}},
    };
    for (const Case& c : cases) {
        TestSong t(1, c.linear);
        t.instrument();
        t.pattern({c.cell});
        t.start(6);
        EXPECT_EQ(t.per_tick(6, [&] { return t.channel(0).period_delta; }), c.deltas)
            << (c.linear ? "linear " : "amiga ") << c.cell;
    }
}

TEST(TickEffects, ArpeggioRaisesTheFrequency) {
    TestSong t(1);
    t.instrument();
    t.pattern({"C-4 01 .. 037"});
    t.start(6);
    EXPECT_EQ(t.per_tick(3, [&] { return static_cast<int>(voice_frequency(t.voice(0))); }),
              (std::vector<int>{8363, 9945, 12530}));
}

// Row 0: vibrato at speed 4, depth 8 (sine); row 1 goes on with the remembered values. The
// position advances on the ticks after the row tick only.
TEST(TickEffects, VibratoOffsetsPerTick) {
    TestSong t(1);
    t.instrument();
    t.pattern({"C-4 01 .. 448", "--- .. .. 400"});
    t.start(6);
    EXPECT_EQ(t.per_tick(7, [&] { return t.channel(0).period_delta; }),
              (std::vector<int>{0, 0, -24, -44, -56, -60, -56}));
}

// Row 0 sets the vibrato speed from the volume column; row 1 runs a volume-column vibrato
// together with an effect. Effects 1, 2, 3 and 5 clear the offset after the vibrato set it.
TEST(TickEffects, VolumeColumnVibratoIsClearedByPortamentos) {
    struct Case {
        const char* row1;
        std::vector<int> deltas;
    } cases[] = {
        {"--- .. B8 ...", {0, 0, -24, -44, -56, -60}}, {"--- .. B8 100", {0, 0, 0, 0, 0, 0}},
        {"--- .. B8 200", {0, 0, 0, 0, 0, 0}},         {"--- .. B8 300", {0, 0, 0, 0, 0, 0}},
        {"--- .. B8 500", {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TestSong t(1);
        t.instrument();
        t.pattern({"C-4 01 A4 ...", c.row1});
        t.start(6);
        t.ticks(6);
        EXPECT_EQ(t.per_tick(6, [&] { return t.channel(0).period_delta; }), c.deltas) << c.row1;
    }
}

TEST(TickEffects, PortamentoUpStopsAt56AndDownHasNoLimit) {
    struct Case {
        bool linear;
        const char* row0;
        const char* row1;
        std::vector<int> periods;
    } cases[] = {
        {false, "B-7 01 .. 1FF", "--- .. .. 100", {113, 56, 56, 56, 56, 56}},
        {true, "C-4 01 .. 2FF", "--- .. .. 200", {4608, 5628, 6648, 6648, 7668, 8688}},
        {true, "C-4 01 .. 102", "--- .. .. 100", {4608, 4600, 4592, 4592, 4584, 4576}},
    };
    for (const Case& c : cases) {
        TestSong t(1, c.linear);
        t.instrument();
        t.pattern({c.row0, c.row1});
        t.start(3);
        EXPECT_EQ(t.per_tick(6, [&] { return t.channel(0).period; }), c.periods) << c.row0;
    }
}

// Row 0: a note with a retrigger; tick 0 is the row's own note.
TEST(TickEffects, RetriggerEveryYTicks) {
    struct Case {
        const char* cell;
        std::vector<int> triggers;
    } cases[] = {
        {"C-4 01 .. E93", {1, 0, 0, 1, 0, 0}},
        {"C-4 01 .. E92", {1, 0, 1, 0, 1, 0}},
        {"C-4 01 .. E90", {1, 0, 0, 0, 0, 0}},
        {"C-4 01 .. R82", {1, 0, 1, 0, 1, 0}}, // multi retrig without volume change
        {"C-4 01 .. R03", {1, 0, 0, 1, 0, 0}},
        {"C-4 01 .. R80", {1, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TestSong t(1);
        t.instrument();
        t.pattern({c.cell});
        t.start(6);
        EXPECT_EQ(t.per_tick(6, [&] { return triggered(t); }), c.triggers) << c.cell;
    }
}

TEST(TickEffects, RetriggerRestartsTheSampleOnThePartnerVoice) {
    TestSong t(1);
    t.instrument();
    t.pattern({"C-4 01 .. E93"});
    t.start(6);
    EXPECT_EQ(t.per_tick(6, [&] { return t.voice_number(0); }),
              (std::vector<int>{0, 0, 0, 32, 32, 32}));
    EXPECT_EQ(t.replay.voices[0].target_left, 0);
    EXPECT_EQ(t.replay.voices[32].target_left, 63);
}

TEST(TickEffects, MultiRetrigVolumeCodes) {
    struct Case {
        int code, volume, result;
    } cases[] = {
        {1, 32, 31},  {2, 32, 30},  {3, 32, 28},  {4, 32, 24},  {5, 32, 16},
        {6, 32, 21},  {7, 32, 16},  {8, 32, 32},  {9, 32, 33},  {10, 32, 34},
        {11, 32, 36}, {12, 32, 40}, {13, 32, 48}, {14, 32, 48}, {15, 32, 64},
        {15, 40, 64}, {5, 10, 0},   {14, 63, 64}, {6, 1, 0},    {7, 1, 0},
    };
    for (const Case& c : cases) {
        TestSong t(1);
        t.instrument();
        Cell cell = parse_cell("C-4 01 .. R01");
        cell.volume = static_cast<uint8_t>(0x10 + c.volume);
        cell.param = static_cast<uint8_t>(c.code << 4 | 1);
        t.pattern(1, {cell});
        t.start(6);
        t.ticks(2);
        EXPECT_EQ(t.channel(0).volume, c.result) << "code " << c.code << " volume " << c.volume;
        EXPECT_TRUE(t.channel(0).update_flags & UPDATE_TRIGGER);
    }
}

TEST(TickEffects, NoteCut) {
    struct Case {
        const char* cell;
        std::vector<int> volumes;
    } cases[] = {
        {"C-4 01 .. EC3", {127, 127, 127, 0, 0, 0}},
        {"C-4 01 .. EC0", {127, 127, 127, 127, 127, 127}}, // the tick effects never see tick 0
        {"C-4 01 .. EC9", {127, 127, 127, 127, 127, 127}},
    };
    for (const Case& c : cases) {
        TestSong t(1);
        t.instrument();
        t.pattern({c.cell});
        t.start(6);
        EXPECT_EQ(t.per_tick(6, [&] { return t.voice(0).mix_volume; }), c.volumes) << c.cell;
    }
}

// Row 0: C-4 on instrument 1 (volume 64, centre). Row 1: D-4 on instrument 2 (volume 20,
// panning 200) with volume-column byte 0x30, delayed by two ticks.
TEST(TickEffects, DelayedNoteStartsWithItsVolumeColumnAndFreshInstrument) {
    TestSong t(1);
    t.instrument();
    t.instrument(sample_with(20, 200));
    t.pattern({"C-4 01 .. ...", "D-4 02 30 ED2"});
    t.start(6);
    t.ticks(6);
    using Heard = std::tuple<int, int64_t, int, int>; // voice, frequency, volume, pan
    std::vector<Heard> heard;
    for (int tick = 0; tick < 4; tick++) {
        t.tick();
        const Voice& voice = t.voice(0);
        heard.emplace_back(t.voice_number(0), voice_frequency(voice), voice.mix_volume,
                           voice.mix_pan);
    }
    EXPECT_EQ(
        heard,
        (std::vector<Heard>{
            {0, 8363, 127, 128}, {0, 8363, 127, 128}, {32, 9387, 63, 200}, {32, 9387, 63, 200}}));
    EXPECT_EQ(t.voice(0).sample, &t.sample(2));
}

// Row 0: a note at volume 16. Row 1: a delay without a note restarts the last note on tick 2
// with the sample's own volume.
TEST(TickEffects, DelayWithoutANoteRestartsTheLastNote) {
    TestSong t(1);
    t.instrument();
    t.pattern({"C-4 01 20 ...", "--- .. .. ED2"});
    t.start(6);
    t.ticks(6);
    EXPECT_EQ(t.per_tick(4, [&] { return t.voice(0).mix_volume; }),
              (std::vector<int>{31, 31, 127, 127}));
    EXPECT_EQ(t.voice_number(0), 32);
    EXPECT_EQ(voice_frequency(t.voice(0)), 8363);
}

// A delay of 0, or at or beyond the row's ticks, never starts: the old note plays on.
TEST(TickEffects, DelayThatNeverComes) {
    for (const char* cell : {"D-4 01 .. ED0", "D-4 01 .. ED6", "D-4 01 .. EDF"}) {
        TestSong t(1);
        t.instrument();
        t.pattern({"C-4 01 .. ...", cell});
        t.start(6);
        t.ticks(6);
        for (int tick = 0; tick < 6; tick++) {
            t.tick();
            EXPECT_EQ(triggered(t), 0) << cell << " tick " << tick;
            EXPECT_EQ(voice_frequency(t.voice(0)), 8363) << cell << " tick " << tick;
        }
        EXPECT_EQ(t.voice_number(0), 0) << cell;
    }
}

// Volume slides: A with its memory, shared with 5 and 6 (speed 3, sample volume 32).
TEST(TickEffects, VolumeSlidesShareTheirMemory) {
    TestSong t(1);
    t.instrument(sample_with(32));
    t.pattern({"C-4 01 .. A02", "--- .. .. 600", "--- .. .. 500", "--- .. .. A40"});
    t.start(3);
    EXPECT_EQ(t.per_tick(12, [&] { return t.channel(0).volume; }),
              (std::vector<int>{32, 30, 28, 28, 26, 24, 24, 22, 20, 20, 24, 28}));
}

TEST(TickEffects, VolumeSlideClampsAndUpWins) {
    struct Case {
        const char* cell;
        std::vector<int> volumes;
    } cases[] = {
        {"C-4 01 3C A0F", {44, 29, 14, 0, 0}},
        {"C-4 01 3C AF0", {44, 59, 64, 64, 64}},
        {"C-4 01 3C A55", {44, 49, 54, 59, 64}}, // x wins over y
    };
    for (const Case& c : cases) {
        TestSong t(1);
        t.instrument();
        t.pattern({c.cell});
        t.start(5);
        EXPECT_EQ(t.per_tick(5, [&] { return t.channel(0).volume; }), c.volumes) << c.cell;
    }
}

TEST(TickEffects, PanningSlide) {
    struct Case {
        uint32_t panning;
        const char* cell;
        std::vector<int> pans;
    } cases[] = {
        {128, "C-4 01 .. P0F", {128, 113, 98, 83}},
        {250, "C-4 01 .. PF0", {250, 255, 255, 255}},
        {10, "C-4 01 .. P04", {10, 6, 2, 0}},
    };
    for (const Case& c : cases) {
        TestSong t(1);
        t.instrument(sample_with(64, c.panning));
        t.pattern({c.cell});
        t.start(4);
        EXPECT_EQ(t.per_tick(4, [&] { return t.voice(0).mix_pan; }), c.pans) << c.cell;
    }
}

// H0F takes 15 a tick down to 0. The voice hears it at its channel's next volume update: here
// the next row tick.
TEST(TickEffects, GlobalVolumeSlideReachesTheVoiceAtItsNextVolumeUpdate) {
    TestSong t(1);
    t.instrument();
    t.pattern({"C-4 01 .. H0F", "--- .. .. ..."});
    t.start(6);
    EXPECT_EQ(t.per_tick(7, [&] { return t.replay.global_volume; }),
              (std::vector<int>{64, 49, 34, 19, 4, 0, 0}));
    EXPECT_EQ(t.voice(0).mix_volume, 0);
    t.start(6);
    EXPECT_EQ(t.per_tick(6, [&] { return t.voice(0).mix_volume; }),
              (std::vector<int>{127, 127, 127, 127, 127, 127}));
}

TEST(TickEffects, GlobalVolumeSlideUpClampsAt64) {
    TestSong t(1);
    t.pattern({"--- .. .. G30", "--- .. .. HA0"});
    t.start(3);
    EXPECT_EQ(t.per_tick(6, [&] { return t.replay.global_volume; }),
              (std::vector<int>{48, 48, 48, 48, 58, 64}));
}
