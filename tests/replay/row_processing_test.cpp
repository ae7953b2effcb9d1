// The row tick: notes, instruments, volume column, key-off and the row-tick effects, as the
// channel and its voice show them.
#include <gtest/gtest.h>

#include <numeric>

#include "tests/replay/replay_fixture.h"

namespace {

std::vector<int> range(int from, int to) {
    std::vector<int> values(to - from + 1);
    std::iota(values.begin(), values.end(), from);
    return values;
}

} // namespace

TEST(RowProcessing, NoteWithInstrumentStartsOnItsRowTick) {
    TestSong t(1);
    t.instrument(sample_with(48, 64));
    t.pattern({"C-4 01 .. ..."});
    t.start();
    t.tick();
    const Channel& channel = t.channel(0);
    const Voice& voice = t.voice(0);
    EXPECT_TRUE(channel.update_flags & UPDATE_TRIGGER);
    EXPECT_EQ(voice.sample, &t.sample(1));
    EXPECT_EQ(channel.note_index, 48);
    EXPECT_EQ(channel.real_note, 48);
    EXPECT_EQ(channel.period, 4608);
    EXPECT_EQ(voice_frequency(voice), 8363);
    EXPECT_EQ(channel.volume, 48);
    EXPECT_EQ(voice.mix_volume, 95); // 48 * 255 / 128
    EXPECT_EQ(voice.mix_pan, 64);
    EXPECT_EQ(voice.target_left, 23);
    EXPECT_EQ(voice.target_right, 71);
}

TEST(RowProcessing, RelativeNoteAndFinetuneOfTheSample) {
    struct Case {
        bool linear;
        int8_t relative_note, finetune;
        int real_note, period;
    } cases[] = {
        {true, 12, 0, 60, 3840},  {true, -48, 0, 0, 7680},
        {true, 0, -16, 48, 4616}, {false, 0, 0, 48, 1712},
        {false, 12, 0, 60, 856},  {true, -60, 0, 244, -7936}, // wraps modulo 256 below note 0
    };
    for (const Case& c : cases) {
        TestSong t(1, c.linear);
        SampleSpec spec;
        spec.relative_note = c.relative_note;
        spec.finetune = c.finetune;
        t.instrument(spec);
        t.pattern({"C-4 01 .. ..."});
        t.start();
        t.tick();
        EXPECT_EQ(t.channel(0).real_note, c.real_note) << int(c.relative_note);
        EXPECT_EQ(t.channel(0).period, c.period) << int(c.relative_note) << " " << int(c.finetune);
    }
}

// A channel starts with instrument 1 and volume 0: a note without an instrument number is silent.
TEST(RowProcessing, FreshChannelWithoutInstrumentNumberIsSilent) {
    TestSong t(1);
    t.instrument();
    t.pattern({"C-4 .. .. ..."});
    t.start();
    t.tick();
    EXPECT_EQ(t.voice(0).sample, &t.sample(1));
    EXPECT_EQ(t.voice(0).mix_volume, 0);
}

// Row 0: a note at volume 0. Row 1: a tone portamento to D-4 naming instrument 2: no new note,
// but the instrument number resets the volume from the sample that is playing (instrument 1's).
TEST(RowProcessing, TonePortamentoSlidesWithoutANewNote) {
    TestSong t(1);
    t.instrument(sample_with(40));
    t.instrument(sample_with(20));
    t.pattern({"C-4 01 10 ...", "D-4 02 .. 308"});
    t.start(6);
    t.ticks(6);
    EXPECT_EQ(t.per_tick(6, [&] { return t.channel(0).period; }),
              (std::vector<int>{4608, 4576, 4544, 4512, 4480, 4480}));
    EXPECT_EQ(t.voice_number(0), 0);
    EXPECT_EQ(t.channel(0).note_index, 48);
    EXPECT_EQ(t.channel(0).instrument_index, 0);
    EXPECT_EQ(t.channel(0).volume, 40);
    EXPECT_EQ(t.channel(0).porta_target, 4480);
}

// The first row tick plays `cells` at order 0, row 0; the next row tick shows where it went.
TEST(RowProcessing, JumpsAndBreaks) {
    struct Case {
        const char* cells;
        int order, row;
    } cases[] = {
        {"--- .. .. B05 | --- .. .. D10", 5, 10}, {"--- .. .. D10 | --- .. .. B05", 5, 0},
        {"--- .. .. D70 | --- .. .. ...", 1, 0}, // 70 is above 63
        {"--- .. .. D15 | --- .. .. ...", 1, 15}, {"--- .. .. B02 | --- .. .. ...", 2, 0},
        {"--- .. .. B09 | --- .. .. ...", 0, 0}, // beyond the song's 8 positions
        {"--- .. .. B00 | --- .. .. ...", 0, 0},
    };
    for (const Case& c : cases) {
        TestSong t(2);
        t.pattern({c.cells}, 64);
        t.pattern({}, 64);
        t.orders({0, 1, 1, 1, 1, 1, 1, 1});
        t.start(1);
        t.ticks(2);
        EXPECT_EQ(t.replay.order, c.order) << c.cells;
        EXPECT_EQ(t.replay.row, c.row) << c.cells;
    }
}

// A break on the last order position goes to order 0.
TEST(RowProcessing, BreakOnTheLastOrderPositionGoesToTheFirst) {
    TestSong t(1);
    t.pattern({}, 4);
    t.pattern({"--- .. .. D02"}, 4);
    t.orders({0, 1}, 1);
    t.start(1);
    t.ticks(6);
    EXPECT_EQ(t.replay.order, 0);
    EXPECT_EQ(t.replay.row, 2);
}

// E60 on row 4 and E62 on row 12: rows 4..12 play three times, then row 13 follows.
TEST(RowProcessing, PatternLoopRepeatsItsRows) {
    TestSong t(1);
    std::vector<std::string> rows(16, "--- .. .. ...");
    rows[4] = "--- .. .. E60";
    rows[12] = "--- .. .. E62";
    t.pattern(rows);
    t.start(1);
    std::vector<int> expected = range(0, 12);
    for (int pass = 0; pass < 2; pass++) {
        std::vector<int> again = range(4, 12);
        expected.insert(expected.end(), again.begin(), again.end());
    }
    expected.insert(expected.end(), {13, 14, 15, 0});
    EXPECT_EQ(t.per_tick(static_cast<int>(expected.size()), [&] { return t.replay.row; }), expected);
}

TEST(RowProcessing, SetSpeedAndBpm) {
    struct Case {
        const char* cell;
        int speed, bpm, samples_per_tick;
    } cases[] = {
        {"--- .. .. F00", 0, 125, 882},
        {"--- .. .. F1F", 31, 125, 882},
        {"--- .. .. F20", 6, 32, 3445},
        {"--- .. .. FFF", 6, 255, 432},
    };
    for (const Case& c : cases) {
        TestSong t(1);
        t.pattern({c.cell});
        t.start(6, 125);
        t.tick();
        EXPECT_EQ(t.replay.speed, c.speed) << c.cell;
        EXPECT_EQ(t.replay.bpm, c.bpm) << c.cell;
        EXPECT_EQ(t.replay.samples_per_tick, c.samples_per_tick) << c.cell;
    }
}

TEST(RowProcessing, SetVolumeAndGlobalVolume) {
    struct Case {
        const char* cell;
        int volume, global_volume, mix_volume;
    } cases[] = {
        {"C-4 01 .. C50", 80, 64, 159},                                 // not clamped
        {"C-4 01 .. C20", 32, 64, 63},  {"C-4 01 .. G50", 64, 64, 127}, // clamped to 64
        {"C-4 01 .. G20", 64, 32, 63},  {"C-4 01 .. G00", 64, 0, 0},
    };
    for (const Case& c : cases) {
        TestSong t(1);
        t.instrument();
        t.pattern({c.cell});
        t.start();
        t.tick();
        EXPECT_EQ(t.channel(0).volume, c.volume) << c.cell;
        EXPECT_EQ(t.replay.global_volume, c.global_volume) << c.cell;
        EXPECT_EQ(t.voice(0).mix_volume, c.mix_volume) << c.cell;
    }
}

// Row 0 sets volume 32 at centre panning; row 1 holds the volume-column byte. The values are
// read after row 1's row tick and after its next tick.
TEST(RowProcessing, VolumeColumn) {
    struct Case {
        uint8_t byte;
        int volume, volume_next, panning, panning_next;
    } cases[] = {
        {0x10, 0, 0, 128, 128},   {0x50, 64, 64, 128, 128}, {0x51, 32, 32, 128, 128},
        {0x05, 32, 32, 128, 128}, {0x65, 27, 22, 128, 128}, {0x75, 37, 42, 128, 128},
        {0x85, 27, 27, 128, 128}, {0x95, 37, 37, 128, 128}, {0x6F, 17, 2, 128, 128},
        {0xC4, 32, 32, 64, 64},   {0xD4, 32, 32, 124, 120}, {0xE4, 32, 32, 132, 136},
    };
    for (const Case& c : cases) {
        TestSong t(1);
        t.instrument();
        std::vector<Cell> cells = {parse_cell("C-4 01 30 ..."), parse_cell("--- .. .. ...")};
        cells[1].volume = c.byte;
        t.pattern(2, cells);
        t.start(2);
        t.ticks(3);
        EXPECT_EQ(t.channel(0).volume, c.volume) << std::hex << int(c.byte);
        EXPECT_EQ(t.channel(0).panning, c.panning) << std::hex << int(c.byte);
        t.tick();
        EXPECT_EQ(t.channel(0).volume, c.volume_next) << std::hex << int(c.byte);
        EXPECT_EQ(t.channel(0).panning, c.panning_next) << std::hex << int(c.byte);
    }
}

// The volume-column panning slides are not clamped; the voice clamps what it hears.
TEST(RowProcessing, VolumeColumnPanningSlideIsNotClamped) {
    TestSong t(1);
    t.instrument(sample_with(64, 250));
    t.pattern({"C-4 01 EF ..."});
    t.start(4);
    EXPECT_EQ(t.per_tick(4, [&] { return t.channel(0).panning; }),
              (std::vector<int>{265, 280, 295, 310}));
    EXPECT_EQ(t.voice(0).mix_pan, 255);
}

// Row 0: a note. Row 1: D-4 with a tone portamento in the volume column. Only effects 3 and 5
// make a cell's note a target, so the channel takes the new note's period at once and keeps
// the frequency update, but the note does not start again (a legato change of pitch).
TEST(RowProcessing, VolumeColumnTonePortamentoChangesPitchWithoutANewNote) {
    TestSong t(1);
    t.instrument();
    t.pattern({"C-4 01 .. ...", "D-4 .. F2 ..."});
    t.start(3);
    t.ticks(3);
    EXPECT_EQ(t.per_tick(3, [&] { return static_cast<int>(voice_frequency(t.voice(0))); }),
              (std::vector<int>{9387, 9387, 9387}));
    EXPECT_EQ(t.voice_number(0), 0);
    EXPECT_EQ(t.channel(0).porta_target, 4480);
    EXPECT_EQ(t.channel(0).porta_speed, 32);
}

// Row 0 plays the note; row 1 holds the effect. Periods are read after row 1's row tick.
TEST(RowProcessing, FinePortamentoAndTheirMemories) {
    struct Case {
        const char* row1;
        const char* row2;
        int period1, period2;
    } cases[] = {
        {"--- .. .. E12", "--- .. .. E10", 4600, 4592},
        {"--- .. .. E23", "--- .. .. E20", 4620, 4632},
        {"--- .. .. X12", "--- .. .. X10", 4606, 4604},
        {"--- .. .. X23", "--- .. .. X20", 4611, 4614},
        {"--- .. .. X33", "--- .. .. X00", 4608, 4608}, // other x: nothing
    };
    for (const Case& c : cases) {
        TestSong t(1);
        t.instrument();
        t.pattern({"C-4 01 .. ...", c.row1, c.row2});
        t.start(1);
        t.ticks(2);
        EXPECT_EQ(t.channel(0).period, c.period1) << c.row1;
        t.tick();
        EXPECT_EQ(t.channel(0).period, c.period2) << c.row2;
    }
}

// Row 0 sets the sample's finetune to 8 while its own note keeps the old one; row 1's notes of
// that sample use the new one, in the other channel too. The song's sample is not written, and a
// new playback starts with the sample's own finetune again.
TEST(RowProcessing, SetFinetuneHoldsForTheSampleInThisPlaybackOnly) {
    TestSong t(2);
    t.instrument();
    t.pattern({"C-4 01 .. E58 | --- .. .. ...", "C-4 01 .. ... | C-4 01 .. ..."});
    for (int playback = 0; playback < 2; playback++) {
        t.start(1);
        t.tick();
        EXPECT_EQ(t.channel(0).period, 4608);
        EXPECT_EQ(t.sample(1).finetune, 0);
        t.tick();
        EXPECT_EQ(t.channel(0).period, 4604) << playback;
        EXPECT_EQ(t.channel(1).period, 4604) << playback;
    }
}

TEST(RowProcessing, SetFinetuneLeavesTheSharedEmptySampleAlone) {
    TestSong t(1);
    t.instrument();
    t.pattern({"C-4 09 .. E58"});
    t.start(1);
    t.tick();
    EXPECT_EQ(empty_sample.finetune, 0);
}

TEST(RowProcessing, WaveformsPanningAndFineVolume) {
    struct Case {
        const char* cell;
        int wave_control, panning, volume;
    } cases[] = {
        {"C-4 01 .. E46", 0x56, 128, 32}, {"C-4 01 .. E72", 0x24, 128, 32},
        {"C-4 01 .. E8C", 0x54, 192, 32}, {"C-4 01 .. 840", 0x54, 64, 32},
        {"C-4 01 .. EA5", 0x54, 128, 37}, {"C-4 01 .. EB5", 0x54, 128, 27},
        {"C-4 01 .. EAF", 0x54, 128, 47},
    };
    for (const Case& c : cases) {
        TestSong t(1);
        t.instrument(sample_with(32));
        t.pattern({c.cell});
        t.start();
        t.channel(0).wave_control = 0x54;
        t.tick();
        EXPECT_EQ(t.channel(0).wave_control, c.wave_control) << c.cell;
        EXPECT_EQ(t.channel(0).panning, c.panning) << c.cell;
        EXPECT_EQ(t.channel(0).volume, c.volume) << c.cell;
    }
}

TEST(RowProcessing, FineVolumeSlidesShareAMemoryAndClamp) {
    TestSong t(1);
    t.instrument(sample_with(60));
    t.pattern(
        {"C-4 01 .. EA3", "--- .. .. EA0", "--- .. .. EB0", "--- .. .. EBF", "--- .. .. EB0"});
    t.start(1);
    EXPECT_EQ(t.per_tick(5, [&] { return t.channel(0).volume; }),
              (std::vector<int>{63, 64, 61, 46, 31}));
}

// Sample offsets: the offset of a note, a pending offset from a row without a note, and an
// offset past the end that goes back to the start of the sound already playing.
TEST(RowProcessing, SampleOffset) {
    struct Case {
        std::vector<std::string> rows;
        uint32_t position;
        int voice;
    } cases[] = {
        {{"C-4 01 .. 902"}, 512, 0},
        {{"C-4 01 .. 903", "C-4 01 .. 900"}, 768, 32}, // remembered
        {{"--- .. .. 902", "C-4 01 .. ..."}, 512, 0},  // pending in the voice
        {{"C-4 01 .. ...", "C-4 01 .. 910"}, 0, 0},    // 4096 is past the end: no new note
        {{"C-4 01 .. ...", "--- .. .. 910"}, 0, 0},
    };
    for (const Case& c : cases) {
        TestSong t(1);
        t.instrument();
        t.pattern(c.rows);
        t.start(1);
        for (size_t r = 0; r < c.rows.size(); r++) {
            t.voice(0).position = 700; // the mixer has played on since the last tick
            t.tick();
        }
        EXPECT_EQ(t.voice(0).position, c.position) << c.rows.back();
        EXPECT_EQ(t.voice_number(0), c.voice) << c.rows.back();
        EXPECT_EQ(t.voice(0).sample, &t.sample(1)) << c.rows.back();
    }
}

// Row 0: a note. Row 1: D-4 delayed by three ticks. The old note sounds unchanged on ticks 0..2.
TEST(RowProcessing, NoteDelayStartsTheNoteOnItsTick) {
    TestSong t(1);
    t.instrument();
    t.pattern({"C-4 01 .. ...", "D-4 01 .. ED3"});
    t.start(6);
    t.ticks(6);
    EXPECT_EQ(t.per_tick(6, [&] { return t.voice_number(0); }),
              (std::vector<int>{0, 0, 0, 32, 32, 32}));
    t.start(6);
    t.ticks(6);
    EXPECT_EQ(t.per_tick(6, [&] { return static_cast<int>(voice_frequency(t.voice(0))); }),
              (std::vector<int>{8363, 8363, 8363, 9387, 9387, 9387}));
}

// Row 0: tremolo (speed 8, depth 4) raises the volume 32 by 0, 11, 15 on ticks 1..3. Row 1
// keeps the volume the tremolo reached unless it is a tremolo row itself.
TEST(RowProcessing, TremoloVolumeStaysAfterTheTremolo) {
    struct Case {
        const char* row1;
        int volume;
    } cases[] = {
        {"--- .. .. ...", 47},
        {"--- .. .. A00", 47},
        {"--- .. .. 700", 32},
    };
    for (const Case& c : cases) {
        TestSong t(1);
        t.instrument(sample_with(32));
        t.pattern({"C-4 01 .. 784", c.row1});
        t.start(4);
        EXPECT_EQ(t.per_tick(4, [&] { return t.channel(0).volume + t.channel(0).volume_delta; }),
                  (std::vector<int>{32, 32, 43, 47}));
        t.tick();
        EXPECT_EQ(t.channel(0).volume, c.volume) << c.row1;
    }
}

// Instrument numbers beyond the song's, notes whose map entry is 16 or more, and notes 98..254
// (no valid file holds them) play nothing and touch nothing outside the song.
TEST(RowProcessing, MissingInstrumentsAndSamplesPlaySilence) {
    TestSong t(1);
    Instrument& instrument = t.instrument();
    instrument.sample_map[50] = 16;
    instrument.sample_map[51] = 255;
    instrument.sample_map[52] = 3; // beyond the instrument's one sample
    t.pattern({"C-4 02 .. ...", "D-4 01 .. ...", "D#4 01 .. ...", "E-4 01 .. ..."});
    t.start(1);
    for (int row = 0; row < 4; row++) {
        t.tick();
        EXPECT_EQ(t.voice(0).sample, &empty_sample) << "row " << row;
        EXPECT_EQ(t.voice(0).mix_volume, 0) << "row " << row;
    }
}

TEST(RowProcessing, NotesOutsideTheFormatAreIgnored) {
    for (int note : {97, 98, 128, 200, 254}) {
        TestSong t(1);
        t.instrument();
        Cell odd{};
        odd.note = static_cast<uint8_t>(note);
        odd.instrument = 1;
        t.pattern(2, {parse_cell("C-4 01 .. ..."), odd});
        t.start(1);
        t.ticks(2);
        EXPECT_FALSE(t.channel(0).update_flags & UPDATE_TRIGGER) << note;
        EXPECT_EQ(t.channel(0).note_index, 48) << note;
        EXPECT_EQ(t.channel(0).period, 4608) << note;
        EXPECT_EQ(t.channel(0).released, 0) << note;
    }
}
