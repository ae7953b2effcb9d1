// The compose tool's module, written and loaded: what a score says is what the loaded song
// holds.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "module/xm_writer.h"
#include "tests/support/module_loading.h"
#include "tools/compose_module.h"
#include "tools/score_parser.h"

namespace {

// Instrument 1 exercises every instrument field, instrument 2 a ping-pong loop with negative
// tuning, instrument 3 has no sample; both loops end at the sample's end, where the loader puts
// its guard value. Pattern 0 holds every kind of cell; pattern 1 is empty.
const char* SCORE = R"(
title "writer test"
channels 3
speed 5
bpm 140
restart 1
frequencies amiga
order 0 1 0
instrument 1 "all fields"
  length 6
  volume 40
  panning 200
  relative 12
  finetune 100
  loop forward 2 4
  volume_envelope 0:0 4:64 20:32 30:16 sustain 2 loop 1 3
  panning_envelope 0:32 8:64 16:0 loop 0 2
  vibrato rampup 20 7 33
  fadeout 3000
instrument 2 "ping-pong"
  length 4
  volume 64
  relative -24
  finetune -128
  loop pingpong 1 3
instrument 3 "silent"
pattern 0
  00 | C-0 01 00 ... | B-7 02 40 ZFF | === .. .. ...
  01 | --- .. +F 037 | --- 03 .. ...  | ... .. M1 F7D
  02 | F#3 02 .. 9FF | C-4 01 P8 ED3 | G-5 .. .. E60
pattern 1
  00 |
  01 |
)";

// Sample values for instruments 1 and 2, in score order, sized to their lengths 6 and 4;
// instrument 3 takes none. Stepping from 32767 to -32768 is a difference of -65535, which in 16
// bits is the same as +1, so the values come back only if that wrap is kept.
const std::vector<std::vector<int16_t>> VALUES = {
    {0, 32767, -32768, 32767, -1, 1}, // differences that wrap around 16 bits
    {100, -100, 12345, -23456},
};

// EXPECT_TRUE is used rather than ASSERT_TRUE because an ASSERT cannot return from a function that
// yields a value; a bad score marks the test failed, but the module is still composed.
XmModule compose() {
    Score score;
    ScoreError error;
    EXPECT_TRUE(score_parse(SCORE, score, error)) << error.line << ": " << error.message;
    return compose_module(score, VALUES);
}

// Writes the module to XM bytes and loads them back, with reason receiving the loader's
// explanation; a null song is returned, and each test stops on it with its own ASSERT_NE.
SongPtr write_and_load() {
    std::string reason;
    SongPtr song = load_module(xm_write(compose()), &reason);
    EXPECT_NE(song, nullptr) << reason;
    return song;
}

// The name field of `size` bytes at `at`, as the file holds it.
std::string field(const std::vector<uint8_t>& bytes, size_t at, int size) {
    // Copies every byte of the field, trailing zeros included, so a comparison checks the padding
    // as well as the text.
    return {bytes.begin() + static_cast<std::ptrdiff_t>(at),
            bytes.begin() + static_cast<std::ptrdiff_t>(at + size)};
}

TEST(ComposeModule, HeaderAndOrdersLoadAsWritten) {
    SongPtr song = write_and_load();
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->song_length, 3);
    EXPECT_EQ(song->restart_position, 1);
    EXPECT_EQ(song->channel_count, 3);
    EXPECT_EQ(song->pattern_count, 2);
    EXPECT_EQ(song->instrument_count, 3);
    EXPECT_EQ(song->flags & SONG_LINEAR_FREQUENCIES, 0); // amiga
    EXPECT_EQ(song->default_speed, 5);
    EXPECT_EQ(song->default_bpm, 140);
    EXPECT_EQ(song->order_table[0], 0);
    EXPECT_EQ(song->order_table[1], 1);
    EXPECT_EQ(song->order_table[2], 0);
    // The fourth entry, past the three orders given, is expected to hold zero.
    EXPECT_EQ(song->order_table[3], 0);
}

TEST(ComposeModule, EveryCellLoadsAsWritten) {
    SongPtr song = write_and_load();
    ASSERT_NE(song, nullptr);
    // Cells are stored row by row, three channels per row, so cell i is row i / 3, channel i % 3:
    // cell 5 is row 1's third cell, '... .. M1 F7D'.
    const Pattern& p = song->patterns[0];
    ASSERT_EQ(p.rows, 3);
    // Notes count from 1 at C-0, twelve per octave: F#3 is 3 * 12 + 6 + 1 = 43, and B-7 is 96. A
    // volume column value is 0x10 plus the value, so 40 gives 0x50; letter forms set a high
    // nibble, as in +F = 0x7F, M1 = 0xF1 and P8 = 0xC8. Effect letters read as base 36: Z is 35, F
    // is 15 and E is 14.
    const Cell expected[9] = {
        {1, 1, 0x10, 0, 0},    {96, 2, 0x50, 35, 0xFF}, {NOTE_KEY_OFF, 0, 0, 0, 0},
        {0, 0, 0x7F, 0, 0x37}, {0, 3, 0, 0, 0},         {0, 0, 0xF1, 15, 0x7D},
        {43, 2, 0, 9, 0xFF},   {49, 1, 0xC8, 14, 0xD3}, {68, 0, 0, 14, 0x60},
    };
    for (int i = 0; i < 9; ++i) {
        const Cell& c = p.cells[i];
        EXPECT_EQ(c.note, expected[i].note) << "cell " << i;
        EXPECT_EQ(c.instrument, expected[i].instrument) << "cell " << i;
        EXPECT_EQ(c.volume, expected[i].volume) << "cell " << i;
        EXPECT_EQ(c.effect, expected[i].effect) << "cell " << i;
        EXPECT_EQ(c.param, expected[i].param) << "cell " << i;
    }
    const Pattern& empty = song->patterns[1];
    ASSERT_EQ(empty.rows, 2);
    // Pattern 1 has two rows of three channels, and note | effect is zero only when both are.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(empty.cells[i].note | empty.cells[i].effect, 0);
}

TEST(ComposeModule, InstrumentFieldsLoadAsWritten) {
    SongPtr song = write_and_load();
    ASSERT_NE(song, nullptr);
    const Instrument& a = song->instruments[0];
    EXPECT_EQ(a.sample_count, 1u);
    EXPECT_EQ(a.volume_point_count, 4);
    EXPECT_EQ(a.volume_envelope[2].tick, 20);
    EXPECT_EQ(a.volume_envelope[2].value, 32);
    // Giving sustain and loop in the score sets both flags alongside ENVELOPE_ON; instrument 2,
    // which has no envelope, loads with flags 0.
    EXPECT_EQ(a.volume_envelope_flags, ENVELOPE_ON | ENVELOPE_SUSTAIN | ENVELOPE_LOOP);
    EXPECT_EQ(a.volume_sustain, 2);
    EXPECT_EQ(a.volume_loop_start, 1);
    EXPECT_EQ(a.volume_loop_end, 3);
    EXPECT_EQ(a.panning_point_count, 3);
    EXPECT_EQ(a.panning_envelope[1].value, 64);
    EXPECT_EQ(a.panning_envelope_flags, ENVELOPE_ON | ENVELOPE_LOOP);
    EXPECT_EQ(a.panning_loop_end, 2);
    EXPECT_EQ(a.vibrato_type, 3);
    EXPECT_EQ(a.vibrato_sweep, 20);
    EXPECT_EQ(a.vibrato_depth, 7);
    EXPECT_EQ(a.vibrato_rate, 33);
    EXPECT_EQ(a.fadeout, 6000); // the loader doubles the file's value
    // Every note maps to sample 0, the instrument's only sample.
    for (uint8_t entry : a.sample_map)
        EXPECT_EQ(entry, 0);

    const Sample& s = *a.samples[0];
    // 'loop forward 2 4' gives start 2 and length 4, so the loop ends at 6, the sample's length.
    EXPECT_EQ(s.length, 6u);
    EXPECT_EQ(s.loop_type, LOOP_FORWARD);
    EXPECT_EQ(s.loop_start, 2u);
    EXPECT_EQ(s.loop_length, 4u);
    EXPECT_EQ(s.volume, 40);
    EXPECT_EQ(s.panning, 200u);
    EXPECT_EQ(s.relative_note, 12);
    EXPECT_EQ(s.finetune, 100);

    const Sample& b = *song->instruments[1].samples[0];
    // 'loop pingpong 1 3' likewise ends at 4, this sample's length; the negative relative note and
    // finetune must come back with their sign.
    EXPECT_EQ(b.loop_type, LOOP_PINGPONG);
    EXPECT_EQ(b.loop_start, 1u);
    EXPECT_EQ(b.loop_length, 3u);
    EXPECT_EQ(b.relative_note, -24);
    EXPECT_EQ(b.finetune, -128);
    EXPECT_EQ(song->instruments[1].volume_envelope_flags, 0);

    EXPECT_EQ(song->instruments[2].sample_count, 0u);
}

TEST(ComposeModule, SampleValuesSurviveTheDeltaCoding) {
    SongPtr song = write_and_load();
    ASSERT_NE(song, nullptr);
    // VALUES[i] belongs to instrument i; the length is asserted first so the comparison never
    // reads past the loaded data.
    for (size_t i = 0; i < VALUES.size(); ++i) {
        const Sample& s = *song->instruments[i].samples[0];
        ASSERT_EQ(s.length, VALUES[i].size());
        EXPECT_EQ(std::vector<int16_t>(s.data, s.data + s.length), VALUES[i]) << "instrument " << i;
    }
}

// The score names the module; the tool names itself as the tracker, and each instrument's name
// is also its sample's.
TEST(ComposeModule, NamesAreTheScoresAndTheTools) {
    // xm_write records in offsets where each instrument starts in the bytes, which lets the test
    // read the raw name fields.
    XmOffsets offsets;
    const std::vector<uint8_t> bytes = xm_write(compose(), &offsets);
    SongPtr song = load_module(bytes);
    ASSERT_NE(song, nullptr);
    EXPECT_STREQ(song->title, "writer test");
    EXPECT_STREQ(song->tracker, "korvex compose");
    // 'all fields' is 10 characters followed by 12 zeros, 22 bytes in all, so it matches only a
    // field of that size padded with zeros.
    const std::string name = std::string("all fields") + std::string(12, '\0');
    const size_t instrument = offsets.instruments[0];
    EXPECT_EQ(field(bytes, instrument + XM_INSTRUMENT_NAME_AT, XM_INSTRUMENT_NAME_SIZE), name);
    // The sample header that follows the instrument's, XM_INSTRUMENT_SIZE bytes on, carries the
    // same name; instrument 3 has no sample, yet its own name field still holds 'silent' and 16
    // zeros.
    EXPECT_EQ(
        field(bytes, instrument + XM_INSTRUMENT_SIZE + XM_SAMPLE_NAME_AT, XM_SAMPLE_NAME_SIZE),
        name);
    const size_t silent = offsets.instruments[2];
    EXPECT_EQ(field(bytes, silent + XM_INSTRUMENT_NAME_AT, XM_INSTRUMENT_NAME_SIZE),
              std::string("silent") + std::string(16, '\0'));
}

} // namespace
