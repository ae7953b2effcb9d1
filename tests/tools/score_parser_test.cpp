// The score reader: what a well-formed score becomes, and the line and reason of each mistake.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tools/score_cells.h"
#include "tools/score_parser.h"
#include "tools/score_slots.h"

namespace {

// A small score that uses every kind of line; the bad scores below change one thing in it.
const std::string GOOD = R"(# a comment line
title "tiny"
channels 4
speed 6
bpm 125
restart 1
frequencies linear
order 0 1 0   # the last order entry
instrument 1 "lead"
  length 1000
  volume 48
  panning 96
  relative 29
  finetune -28
  loop forward 100 400
  volume_envelope 0:0 4:64 20:32 sustain 2 loop 1 2
  panning_envelope 0:32 8:48
  vibrato square 3 4 5
  fadeout 512
instrument 2 "empty"
pattern 0
  00 | C#4 01 40 A0F | === .. .. ... |
  01 |               | --- 02 -3 E5A
pattern 1
  00 | B-7 .. M8 ...
)";

// A failed parse is reported with its line, and EXPECT lets the function still return the score.
Score parse_good() {
    Score score;
    ScoreError error;
    EXPECT_TRUE(score_parse(GOOD, score, error)) << error.line << ": " << error.message;
    return score;
}

TEST(ScoreParser, ReadsSettingsAndOrders) {
    Score s = parse_good();
    EXPECT_EQ(s.title, "tiny");
    EXPECT_EQ(s.channel_count, 4);
    EXPECT_EQ(s.speed, 6);
    EXPECT_EQ(s.bpm, 125);
    EXPECT_EQ(s.restart_position, 1);
    EXPECT_TRUE(s.linear_frequencies);
    // orders keeps the entries as written, repeats included, and the trailing '#' comment on that
    // line is not read as an entry.
    EXPECT_EQ(s.orders, (std::vector<uint8_t>{0, 1, 0}));
}

TEST(ScoreParser, ReadsInstrumentProperties) {
    Score s = parse_good();
    ASSERT_EQ(s.instruments.size(), 2u);
    // 'loop forward 100 400' is read as start 100 and length 400, not as an end.
    const ScoreInstrument& lead = s.instruments[0];
    EXPECT_EQ(lead.name, "lead");
    EXPECT_EQ(lead.length, 1000u);
    EXPECT_EQ(lead.volume, 48);
    EXPECT_EQ(lead.panning, 96);
    EXPECT_EQ(lead.relative_note, 29);
    EXPECT_EQ(lead.finetune, -28);
    EXPECT_EQ(lead.loop_type, LOOP_FORWARD);
    EXPECT_EQ(lead.loop_start, 100u);
    EXPECT_EQ(lead.loop_length, 400u);
    ASSERT_EQ(lead.volume_envelope.points.size(), 3u);
    EXPECT_EQ(lead.volume_envelope.points[2].tick, 20);
    EXPECT_EQ(lead.volume_envelope.points[2].value, 32);
    EXPECT_EQ(lead.volume_envelope.sustain, 2);
    EXPECT_EQ(lead.volume_envelope.loop_start, 1);
    EXPECT_EQ(lead.volume_envelope.loop_end, 2);
    EXPECT_EQ(lead.panning_envelope.points.size(), 2u);
    // sustain -1 stands for no sustain point, as on this panning envelope, which gives none.
    EXPECT_EQ(lead.panning_envelope.sustain, -1);
    // 'vibrato square 3 4 5' gives type 1, then sweep, depth and rate in that order.
    EXPECT_EQ(lead.vibrato_type, 1);
    EXPECT_EQ(lead.vibrato_sweep, 3);
    EXPECT_EQ(lead.vibrato_depth, 4);
    EXPECT_EQ(lead.vibrato_rate, 5);
    EXPECT_EQ(lead.fadeout, 512);
    // An instrument with no properties has no sample and the customary defaults.
    const ScoreInstrument& empty = s.instruments[1];
    EXPECT_EQ(empty.length, 0u);
    EXPECT_EQ(empty.volume, 64);
    EXPECT_EQ(empty.loop_type, LOOP_NONE);
}

TEST(ScoreParser, ReadsRowsIntoCellsWithEmptyCellsFilledIn) {
    Score s = parse_good();
    ASSERT_EQ(s.patterns.size(), 2u);
    // Two rows of four channels give eight cells, row by row. Cells a row leaves out, at its end
    // or between bars, come out blank: row 00 writes two cells before its last bar, and row 01
    // begins with an empty one.
    const ScorePattern& p = s.patterns[0];
    ASSERT_EQ(p.rows, 2);
    ASSERT_EQ(p.cells.size(), 8u);
    // C#4 is 4 * 12 + 1 + 1 = 50 when C-0 is 1; volume 40 becomes 0x50, '-3' becomes 0x63, and
    // effect A is 10.
    struct Expected {
        int index;
        Cell cell;
    } cases[] = {
        {0, {50, 1, 0x50, 10, 0x0F}},    // C#4, set volume 40, volume slide A0F
        {1, {NOTE_KEY_OFF, 0, 0, 0, 0}}, // key-off
        {2, {0, 0, 0, 0, 0}},            // a cell left out at the end of the row
        {4, {0, 0, 0, 0, 0}},            // a blank cell
        {5, {0, 2, 0x63, 14, 0x5A}},     // instrument alone, slide down 3, E5A
        {7, {0, 0, 0, 0, 0}},
    };
    for (const Expected& e : cases) {
        const Cell& c = p.cells[e.index];
        EXPECT_EQ(c.note, e.cell.note) << "cell " << e.index;
        EXPECT_EQ(c.instrument, e.cell.instrument) << "cell " << e.index;
        EXPECT_EQ(c.volume, e.cell.volume) << "cell " << e.index;
        EXPECT_EQ(c.effect, e.cell.effect) << "cell " << e.index;
        EXPECT_EQ(c.param, e.cell.param) << "cell " << e.index;
    }
    EXPECT_EQ(s.patterns[1].rows, 1);
    EXPECT_EQ(s.patterns[1].cells[0].note, 96); // B-7, the highest note
    // 'M8' becomes 0xF8: the letter picks the high nibble and the digit the low one.
    EXPECT_EQ(s.patterns[1].cells[0].volume, 0xF8);
}

// Each text is one cell: note, instrument, volume, effect. The instrument is two hex digits, so 80
// is 128; volumes 00..40 add 0x10, so 2A gives 0x3A; the letters D, U, S, V, P, L, R and M set the
// high nibbles 0x8 to 0xF, and + sets 0x7. The effect's first character counts in base 36, so Z is
// 35, and two hex digits of parameter follow.
TEST(ScoreCells, ReadsEveryFieldNotation) {
    struct Case {
        const char* text;
        Cell cell;
    } cases[] = {
        {"C-0 .. .. ...", {1, 0, 0, 0, 0}},     {"A-4 .. .. ...", {58, 0, 0, 0, 0}},
        {"F#2 .. .. ...", {31, 0, 0, 0, 0}},    {"... 80 .. ...", {0, 128, 0, 0, 0}},
        {"--- .. 00 ...", {0, 0, 0x10, 0, 0}},  {"--- .. 2A ...", {0, 0, 0x3A, 0, 0}},
        {"--- .. +F ...", {0, 0, 0x7F, 0, 0}},  {"--- .. D1 ...", {0, 0, 0x81, 0, 0}},
        {"--- .. U2 ...", {0, 0, 0x92, 0, 0}},  {"--- .. S4 ...", {0, 0, 0xA4, 0, 0}},
        {"--- .. V8 ...", {0, 0, 0xB8, 0, 0}},  {"--- .. P8 ...", {0, 0, 0xC8, 0, 0}},
        {"--- .. L3 ...", {0, 0, 0xD3, 0, 0}},  {"--- .. R3 ...", {0, 0, 0xE3, 0, 0}},
        {"--- .. .. 037", {0, 0, 0, 0, 0x37}},  {"--- .. .. 9FF", {0, 0, 0, 9, 0xFF}},
        {"--- .. .. ED3", {0, 0, 0, 14, 0xD3}}, {"--- .. .. F7D", {0, 0, 0, 15, 0x7D}},
        {"--- .. .. Z01", {0, 0, 0, 35, 0x01}},
    };
    for (const Case& c : cases) {
        Cell cell{};
        std::string error;
        ASSERT_TRUE(score_cell(c.text, cell, error)) << c.text << ": " << error;
        EXPECT_EQ(cell.note, c.cell.note) << c.text;
        EXPECT_EQ(cell.instrument, c.cell.instrument) << c.text;
        EXPECT_EQ(cell.volume, c.cell.volume) << c.text;
        EXPECT_EQ(cell.effect, c.cell.effect) << c.text;
        EXPECT_EQ(cell.param, c.cell.param) << c.text;
    }
}

// Replaces the first occurrence of `from` in the good score.
std::string changed(const std::string& from, const std::string& to) {
    // Only the first match is replaced, so each 'from' is chosen to hit the intended line: 'loop 1
    // 2' falls inside the volume envelope line, and '  01 |' is pattern 0's second row.
    std::string text = GOOD;
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(ScoreParser, RejectsMistakesWithTheirLine) {
    struct Case {
        std::string text;
        int line;
        const char* reason; // a part of the message
    } cases[] = {
        {changed("speed 6", "sped 6"), 4, "unknown keyword 'sped'"},
        {changed("speed 6", "speed 40"), 4, "speed must be 1..31, not 40"},
        {changed("bpm 125", "bpm fast"), 5, "must be a number, not 'fast'"},
        {changed("bpm 125", "bpm 125 130"), 5, "takes 1 value, not 2"},
        {changed("channels 4", "channels 33"), 3, "1..32"},
        {changed("title \"tiny\"", "title \"a title of more than twenty\""), 2, "longer than 20"},
        {changed("title \"tiny\"", "title \"tiny"), 2, "not closed"},
        {changed("frequencies linear", "frequencies log"), 7, "linear or amiga"},
        {changed("order 0 1 0", "order 0 1 2"), 8, "names pattern 2, which is not defined"},
        {changed("restart 1", "restart 3"), 6, "beyond the order list's 3 entries"},
        {changed("instrument 2", "instrument 3"), 20, "where instrument 2 comes next"},
        {changed("  volume 48", "  volume 65"), 11, "volume must be 0..64, not 65"},
        {changed("  volume 48", "  volume 48\n  volume 40"), 12, "given twice (first on line 11)"},
        {changed("  fadeout 512", "  fadeout 5000"), 19, "0..4095"},
        {changed("  relative 29", "  transpose 29"), 13, "unknown instrument property"},
        {changed("loop forward 100 400", "loop forward 700 400"), 15, "past the sample's length"},
        {changed("loop forward 100 400", "loop backward 1 2"), 15, "loop none"},
        {changed("loop forward 100 400", "loop forward 100 0"), 15, "loop length must be"},
        {changed("0:0 4:64 20:32", "0:0 4:64 4:32"), 16, "must rise"},
        {changed("0:0 4:64 20:32", "0:0 4:65 20:32"), 16, "envelope value must be 0..64"},
        {changed("0:0 4:64 20:32", "0:0 4-64 20:32"), 16, "tick:value"},
        {changed("0:32 8:48", "0:32"), 17, "2..12 points, not 1"},
        {changed("sustain 2", "sustain 3"), 16, "sustain point must be 0..2"},
        {changed("loop 1 2", "loop 2 1"), 16, "loop end point must be 2..2"},
        {changed("vibrato square", "vibrato triangle"), 18, "sine, square, rampdown or rampup"},
        {changed("pattern 1", "pattern 2"), 24, "where pattern 1 comes next"},
        {changed("  01 |", "  02 |"), 23, "row 2 where row 1 comes next"},
        {changed("C#4 01 40 A0F", "H-4 01 40 A0F"), 22, "channel 1: bad note 'H-4'"},
        {changed("C#4 01 40 A0F", "E#4 01 40 A0F"), 22, "no note 'E#4'"},
        {changed("C#4 01 40 A0F", "C#8 01 40 A0F"), 22, "bad note"},
        {changed("C#4 01 40 A0F", "C#4 03 40 A0F"), 22, "instrument 3 is not defined"},
        {changed("C#4 01 40 A0F", "C#4 1 40 A0F"), 22, "bad instrument '1'"},
        {changed("C#4 01 40 A0F", "C#4 01 41 A0F"), 22, "bad volume column '41'"},
        {changed("C#4 01 40 A0F", "C#4 01 40 A0"), 22, "bad effect 'A0'"},
        {changed("C#4 01 40 A0F", "C#4 01 40"), 22, "four fields"},
        {changed("=== .. .. ... |", "=== .. .. ... | | | |"), 22, "has 5 cells but the song has 4"},
        {changed("  00 | B-7", "  00 B-7"), 25, "starts with its number"},
        {changed("pattern 1\n  00 | B-7 .. M8 ...\n", "pattern 1\n"), 24, "has no rows"},
        {changed("channels 4\n", ""), 20, "'channels' must come before the first pattern"},
        {changed("order 0 1 0", ""), 26, "no 'order'"},
        {changed("  length 1000", "  length 1000\n  slot 5"), 11, "not both (the other is on line 10)"},
        {changed("  length 1000", "  slot 5\n  slot 6"), 11, "given twice (first on line 10)"},
        {changed("  length 1000", "  slot 20"), 10, "render slot must be 1..19, not 20"},
        {changed("  length 1000", "  slot 5 first 3/2"), 10, "denominator must be 3..256"},
        {changed("  length 1000", "  slot 5 first half"), 10, "written N/D, not 'half'"},
        {changed("  length 1000", "  slot 5 less"), 10, "come 'first N/D' and 'less K', not 'less'"},
        {changed("loop forward 100 400", "loop forward 1000 rest"), 15, "not inside the sample's 1000"},
    };
    // Every case must fail on the expected line with its reason somewhere in the message; the
    // actual message is printed beside each failed check.
    for (const Case& c : cases) {
        Score score;
        ScoreError error;
        EXPECT_FALSE(score_parse(c.text, score, error)) << c.reason;
        EXPECT_EQ(error.line, c.line) << c.reason << " / got: " << error.message;
        EXPECT_NE(error.message.find(c.reason), std::string::npos)
            << "expected '" << c.reason << "' in: " << error.message;
    }
}

// A sample taken from a render slot: whole, in part, less some values; a loop to its end.
TEST(ScoreSlots, SampleLengthsComeFromTheRenderedSlots) {
    struct Case {
        const char* sample;
        const char* loop;
        uint32_t length, loop_start, loop_length;
    } cases[] = {
        {"slot 6", "loop none", 88200, 0, 0},
        {"slot 6 less 1", "loop forward 0 rest", 88199, 0, 88199},
        {"slot 6 first 1/4", "loop forward 0 rest", 22050, 0, 22050},
        {"slot 6 first 1/2", "loop pingpong 100 rest", 44100, 100, 44000},
        {"slot 4 first 2/3 less 10", "loop forward 5 20", 55849, 5, 20},
    };
    // Indexed by slot number: slot 6 holds 88200 values and slot 4 holds 83789. 'first N/D' keeps
    // N/D of those, rounded down, then 'less K' takes K away: 83789 * 2 / 3 = 55859, less 10 is
    // 55849. A 'rest' loop runs from its start to the end: 44100 - 100 = 44000.
    const std::array<int32_t, 20> lengths = {0, 0, 0, 0, 83789, 0, 88200};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        std::string text = changed("  length 1000", std::string("  ") + c.sample);
        size_t at = text.find("loop forward 100 400");
        // 20 is the length of 'loop forward 100 400'.
        text.replace(at, 20, c.loop);
        Score score;
        ScoreError error;
        ASSERT_TRUE(score_parse(text, score, error)) << error.line << ": " << error.message;
        EXPECT_EQ(score.instruments[0].length, 0u); // not known before the render
        // score_take_slots fills in the sample lengths and 'rest' loops from the rendered slot
        // sizes.
        ASSERT_TRUE(score_take_slots(score, lengths, error)) << error.message;
        EXPECT_EQ(score.instruments[0].length, c.length);
        EXPECT_EQ(score.instruments[0].loop_start, c.loop_start);
        EXPECT_EQ(score.instruments[0].loop_length, c.loop_length);
        EXPECT_EQ(score.instruments[1].length, 0u); // the instrument without a sample
    }
}

TEST(ScoreSlots, RejectsWhatTheRenderedSlotsCannotGive) {
    struct Case {
        const char* sample;
        const char* loop;
        int line;
        const char* reason;
    } cases[] = {
        {"slot 7", "loop none", 10, "slot 7 is empty after the render"},
        {"slot 6 less 88200", "loop none", 10, "slot 6 gives 88200 samples, not more than the 88200 left off"},
        {"slot 6 first 1/4", "loop forward 0 22051", 15, "the loop ends at 22051, past the sample's length 22050 (from slot 6)"},
        {"slot 6 first 1/4", "loop forward 22050 rest", 15, "the loop starts at 22050, not inside the sample's 22050 values"},
        {"slot 8", "loop none", 10, "slot 8 gives 16777216 samples, more than a sample may hold (16777215)"},
    };
    // Slot 7 holds 0 values; slot 8 holds 1 << 24 = 16777216, one more than the 16777215 a sample
    // may hold.
    const std::array<int32_t, 20> lengths = {0, 0, 0, 0, 83789, 0, 88200, 0, 1 << 24};
    for (const Case& c : cases) {
        std::string text = changed("  length 1000", std::string("  ") + c.sample);
        size_t at = text.find("loop forward 100 400");
        text.replace(at, 20, c.loop);
        Score score;
        ScoreError error;
        ASSERT_TRUE(score_parse(text, score, error)) << error.message;
        EXPECT_FALSE(score_take_slots(score, lengths, error)) << c.reason;
        EXPECT_EQ(error.line, c.line) << c.reason;
        EXPECT_EQ(error.message, c.reason);
    }
}

} // namespace
