// The text form of render programs: what each kind of line assembles to, the neutral values of
// parameters left out, the exact error lines of bad texts, and what the printer refuses.
#include "synth/program_actions.h"
#include "synth/program_text.h"
#include "synth/program_text_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Parses text under the name "t.kvp" and fails the test if reading fails or reports any line,
// printing each reported line as its own failure. The data is returned either way, so the caller's
// later checks still run against whatever was assembled.
ProgramData parsed(const std::string& text) {
    ProgramData data;
    std::vector<std::string> errors;
    EXPECT_TRUE(program_text_parse(text, "t.kvp", data, errors));
    for (const std::string& line : errors)
        ADD_FAILURE() << line;
    return data;
}

// Counterpart of parsed for texts that must fail. Besides expecting false, it requires the output
// to still equal a default-constructed ProgramData, so a parse that fails halfway must leave no
// partial streams behind. The error lines are returned for exact comparison.
std::vector<std::string> errors_of(const std::string& text) {
    ProgramData data;
    std::vector<std::string> errors;
    EXPECT_FALSE(program_text_parse(text, "t.kvp", data, errors));
    EXPECT_EQ(data, ProgramData{}) << "a failed reading left the program changed";
    return errors;
}

// Copies the float's bytes into an integer so comparisons see the exact bit pattern. Here 0 and -0
// differ, where == on floats would call them equal, and a denormal is never confused with 0.
uint32_t bits(float value) {
    uint32_t b;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

// The sizes are asserted first, so the loop never indexes past the shorter vector. Each float is
// then compared bit for bit, and a mismatch names its index.
void expect_same_floats(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); i++)
        EXPECT_EQ(bits(actual[i]), bits(expected[i])) << "float " << i;
}

// One program with a line of every kind: a slot name used bare and quoted, an instrument
// line, named and numbered slots, a float left at its neutral value and one given as -0, a
// mix with sources left out, note rows with a note number, a closing bar and an empty cell, a
// choice given as a number, an empty curve, a denormal, crop's ints.
TEST(ProgramText, EveryKindOfLineAssemblesToTheInterpretersStreams) {
    ProgramData data = parsed(R"(# a comment
slot 3 "low"   # a comment after a line
instrument 2 slot low

action shaped-sine -> low
  note = A-4
  length = 0.5
  gain = -0

action mix -> 4
  source-1 = "low"
  source-3 = 3
  gain-3 = 0.25

action note-sequencer -> 5
  channels = 2
  rows = 3
  speed = 6
  tempo = 125
  1 | | C#5 low 100
  2 | 120 .. 1 |

action filter-sweep -> 5
  filter = 7
  resonance-curve = none
  cutoff-curve = 0:1 1e-45:-2

action 0x1d -> 5
  first = 1
  last = 3
)");
    // There is one op byte and one target per action, in text order. The slot name "low" resolves
    // to its number 3, both as the first target and as the mix's source-1.
    EXPECT_EQ(data.ops, (std::vector<uint8_t>{0x81, 0x09, 0x07, 0x59, 0x1d}));
    EXPECT_EQ(data.targets, (std::vector<uint8_t>{3, 4, 5, 5, 5}));
    float denormal = std::numeric_limits<float>::denorm_min();
    // The shaped-sine's floats are its length, the two 0.5 values left out, and gain kept as -0,
    // which the bit comparison tells apart from 0. The mix has eight gains, each 1 unless given,
    // so gain-3 lands at index 2. The cut-off curve is its points flattened as x, y pairs, with
    // 1e-45 read as the smallest denormal. The resonance curve, none, adds no floats.
    expect_same_floats(data.floats, {0.5f, 0.5f, 0.5f, -0.0f,                          // shaped-sine
                                     1, 1, 0.25f, 1, 1, 1, 1, 1,                       // mix gains
                                     0, 1, denormal, -2,                               // cutoff-curve
                                     0});                                              // padding
    // The bytes run in order: A-4 as note 57, then the mix's eight sources, then the sequencer's
    // channels 2, rows 3 and speed 6. Among the sources, source-1 "low" and source-3 are both 3,
    // and those left out are 0.
    std::vector<uint8_t> bytes = {57, 3, 0, 3, 0, 0, 0, 0, 0, 2, 3, 6};
    // The note area is rows × channels cells of five bytes each, all 0 for rows and cells left
    // out. The cell of row r, channel c starts at (r × channels + c) × 5.
    std::vector<uint8_t> cells(2 * 3 * 5, 0);
    // Row 1, channel 1 starts at (1 × 2 + 1) × 5 = 15. C#5 is note 61, "low" is slot 3, and the
    // volume is 100.
    cells[15] = 61, cells[16] = 3, cells[17] = 100; // row 1, channel 1
    // Row 2, channel 0 starts at (2 × 2 + 0) × 5 = 20. Note 120 is given as a number, slot ".."
    // stays 0 at byte 21, and volume 1 sits at byte 22. The cell after the closing bar is empty
    // and stays zero.
    cells[20] = 120, cells[22] = 1;                 // row 2, channel 0
    bytes.insert(bytes.end(), cells.begin(), cells.end());
    bytes.insert(bytes.end(), {7, 2, 0, 0, 0, 0}); // filter, cut-off points, resonance points
    // After the filter-sweep's three bytes, the last three zeros are the byte padding after the
    // final action; crop adds no bytes.
    EXPECT_EQ(data.bytes, bytes);
    // The ints are the sequencer's tempo 125, crop's first 1 and last 3, then the single int of
    // padding.
    EXPECT_EQ(data.ints, (std::vector<int32_t>{125, 1, 3, 0}));
    // Instrument 2 maps to slot 3, the name "low" having been resolved to its number.
    EXPECT_EQ(data.instruments, (std::vector<InstrumentSlot>{{2, 3}}));
    EXPECT_EQ(data.slot_names[3], "low");
    // Only slot 3 was named, so every other slot's name must stay empty.
    for (int s = 0; s < SLOT_COUNT; s++) {
        if (s != 3) {
            EXPECT_EQ(data.slot_names[s], "") << s;
        }
    }
}

// Each op's optional parameters, left out, take their neutral values; given in another order,
// the same parameters give the same streams.
TEST(ProgramText, LeftOutParametersTakeTheirNeutralValuesAndOrderDoesNotMatter) {
    struct Case {
        const char* text;
        std::vector<float> floats; // without the padding
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"action shaped-sine -> 1\n length = 2\n note = 0", {2, 0.5f, 0.5f, 1}, {0}},
        {"action noise-source -> 1\n length = 2", {2, 0, 0.5f, 1}, {0}},
        {"action mix -> 1\n source-8 = 2", {1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 2}},
        {"action envelope -> 1\n gain-curve = 0:1", {1, 0, 1}, {0, 1}},
        {"action cross-modulation -> 1\n modulator = 2\n rate-depth = 1\n ring-depth = 2\n"
         " attack = 3\n decay = 4\n sustain = 5\n release = 6",
         {1, 0, 2, 0, 3, 4, 5, 6, 0, 1}, {2}},
        {"action 0x41 -> 1\n float-3 = 7", {0, 0, 0, 7}, {0}},
    };
    // Each case runs with its text as the trace, so a failure shows which text was misread.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ProgramData data = parsed(c.text);
        // The expected streams are extended by the padding the parser appends after the last
        // action: one float 0 and three bytes 0.
        std::vector<float> floats = c.floats;
        floats.push_back(0);
        expect_same_floats(data.floats, floats);
        std::vector<uint8_t> bytes = c.bytes;
        bytes.insert(bytes.end(), {0, 0, 0});
        EXPECT_EQ(data.bytes, bytes);
    }
    // The same flanger parameters, given by name and in reverse order under op byte 0x53, must
    // assemble to equal programs.
    EXPECT_EQ(parsed("action flanger -> 1\n rate = 1\n shortest-delay = 2\n longest-delay = 3\n"
                     " wet = 4\n feedback = 5"),
              parsed("action 0x53 -> 1\n feedback = 5\n wet = 4\n longest-delay = 3\n"
                     " shortest-delay = 2\n rate = 1"));
}

// Each bad text yields exactly the listed lines, each as name:line:column: message, with lines and
// columns counted from 1. Column 8, for instance, is the op word after "action ". The note-area
// limit is exceeded by (255 + 1) × 16 × 5 = 20480 against 8000, so that sequencer is refused at
// its op.
TEST(ProgramText, BadTextsGiveOneExactLineEach) {
    const std::string sequencer = "action note-sequencer -> 2\n  channels = 2\n  rows = 4\n"
                                  "  speed = 6\n  tempo = 120\n";
    const std::string sine = "action shaped-sine -> 2\n  length = 1\n  note = C-4\n";
    struct Case {
        std::string text;
        std::vector<std::string> errors;
    } cases[] = {
        {"action copy -> 3\n", {"t.kvp:1:8: copy needs 'source'"}},
        {"action copy -> 3\n  source = 25\n", {"t.kvp:2:12: a slot is 1..19, not '25'"}},
        {"action kopy -> 3\n  source = 2\n",
         {"t.kvp:1:8: no op is called 'kopy' (an op is named, or written as its byte, "
          "0x00..0xff)"}},
        {"action 0x1ff -> 2\n",
         {"t.kvp:1:8: no op is called '0x1ff' (an op is named, or written as its byte, "
          "0x00..0xff)"}},
        {"action copy 3\n  source = 2\n", {"t.kvp:1:1: write 'action OP -> SLOT'"}},
        {"action copy -> 0\n  source = 2\n", {"t.kvp:1:16: a slot is 1..19, not '0'"}},
        {"action copy -> boom\n  source = 2\n", {"t.kvp:1:16: no slot is named \"boom\""}},
        {"slot 4 \"boom\nslot 5 \"a\"\n", {"t.kvp:1:8: a quoted name is not closed"}},
        {"slot 4 \"boom\"\nslot 5 \"boom\"\n",
         {"t.kvp:2:8: the name \"boom\" is slot 4's already (line 1)"}},
        {"slot 4 \"boom\"\nslot 4 \"bam\"\n",
         {"t.kvp:2:6: slot 4 is named twice (first on line 1)"}},
        {"slot 20 \"x\"\n", {"t.kvp:1:6: a slot is 1..19, not '20'"}},
        {"slot 2 \"\"\n",
         {"t.kvp:1:8: a slot's name is 1 to 64 characters, without quotes or control "
          "characters"}},
        {"  gain = 1\n",
         {"t.kvp:1:3: a parameter outside an action (an action starts with 'action OP -> "
          "SLOT')"}},
        {"action shaped-sine -> 2\n  length = 1\n  note = H-4\n",
         {"t.kvp:3:10: a note is written C-4, C#4 ... B-9, or as a number 0..255, not 'H-4'"}},
        {"action shaped-sine -> 2\n  length = 1e39\n  note = C-4\n",
         {"t.kvp:2:12: 1e39 is beyond the range of a 32-bit float"}},
        {"action shaped-sine -> 2\n  length = 1e-50\n  note = C-4\n",
         {"t.kvp:2:12: 1e-50 is beyond the range of a 32-bit float"}},
        {"action shaped-sine -> 2\n  length = nan\n  note = C-4\n",
         {"t.kvp:2:12: 'nan' is not a number"}},
        {"action shaped-sine -> 2\n  length = +1\n  note = C-4\n",
         {"t.kvp:2:12: '+1' is not a number"}},
        {sine + "  length = 2\n", {"t.kvp:4:3: 'length' is given twice (first on line 2)"}},
        {sine + "  volume = 2\n", {"t.kvp:4:3: shaped-sine has no parameter 'volume'"}},
        {sine + "  gain = 1 2\n", {"t.kvp:4:12: 'gain' takes one value, not 2"}},
        {sine + "  gain =\n", {"t.kvp:4:8: 'gain' has no value after '='"}},
        {"action envelope -> 2\n  gain-curve = 0:1 1\n",
         {"t.kvp:2:20: a curve point is written x:y, not '1'"}},
        {"action envelope -> 2\n  gain-curve = 0:1 1:x\n",
         {"t.kvp:2:20: in the point '1:x': 'x' is not a number"}},
        {"action filter-sweep -> 2\n  filter = band-pass\n  resonance-curve = none\n"
         "  cutoff-curve = 0:1\n",
         {"t.kvp:2:12: 'filter' is low-pass or high-pass (or a number 0..255), not "
          "'band-pass'"}},
        {"action chorus -> 2\n  voices = 7\n  depth = 1\n  spacing = 1\n  gain-wander = 1\n"
         "  wander-range = 1\n  wet = 1\n",
         {"t.kvp:2:12: 'voices' is a whole number 1..6, not '7'"}},
        {sequencer + "  0 | C-4 1 .. | C-4 1 .. | C-4 1 ..\n",
         {"t.kvp:6:3: row 0 has 3 cells but the sequence has 2 channels"}},
        {sequencer + "  4 | C-4 1 ..\n", {"t.kvp:6:3: row 4 of a sequence of 4 rows"}},
        {sequencer + "  2 | C-4 1 ..\n  1 | C-4 1 ..\n",
         {"t.kvp:7:3: row 1 after row 2 (rows go up)"}},
        {sequencer + "  0 | C-0 1 ..\n",
         {"t.kvp:6:7: C-0 is note 0, which a cell takes as no note ('---')"}},
        {sequencer + "  0 | C-4 1\n",
         {"t.kvp:6:7: a cell is 'note slot volume' (e.g. 'C-4 7 ..'), or empty; this one has "
          "2 fields"}},
        {sequencer + "  0 | C-4 1 loud\n",
         {"t.kvp:6:13: a cell's volume is .. (no change) or 1..100 (a number -128..127), not "
          "'loud'"}},
        {sequencer + "  0 C-4 1 ..\n",
         {"t.kvp:6:3: a row is its number, then '|' and its cells separated by '|'"}},
        {"action note-sequencer -> 2\n  channels = 16\n  rows = 255\n  speed = 6\n"
         "  tempo = 120\n",
         {"t.kvp:1:8: 16 channels of 255 rows do not fit the note area: (rows + 1) * channels "
          "* 5 must be at most 8000"}},
        {"action copy -> 2\n  source = 1\n0 | C-4 1 ..\n",
         {"t.kvp:3:1: a row of note cells belongs in a note-sequencer action"}},
        {"action crop -> 2\n  first = 10\n  last = 9\n",
         {"t.kvp:1:8: the first sample 10 lies after the last 9"}},
        {"instrument 0 slot 2\n", {"t.kvp:1:12: an instrument is 1..128, not '0'"}},
        {"instrument 1 slot 2\ninstrument 1 slot 3\n",
         {"t.kvp:2:12: instrument 1 is given twice (first on line 1)"}},
        {"instrument 1 sample 2\n", {"t.kvp:1:1: write 'instrument N slot S'"}},
        {"sample 1\n",
         {"t.kvp:1:1: a line is 'slot', 'instrument', 'action', 'NAME = VALUE' or a note row, "
          "not 'sample'"}},
        {"action mix -> 2\n  source-1 = nothing\n",
         {"t.kvp:2:14: no slot is named \"nothing\" (a slot is a number, a name or none)"}},
        // Mistakes in several actions are all reported, in the order of the text (what an
        // action lacks at its op, before the mistakes of its later lines); what follows an
        // unknown op is not read as parameters of something else.
        {"action drum-voice -> 2\n  length = 1\n  tone = maybe\naction wobble -> 2\n"
         "  depth = 1\naction copy -> 3\n",
         {"t.kvp:1:8: drum-voice needs 'tone-frequency', 'tone-decay', 'tone-release', "
          "'tone-sustain', 'noise-attack', 'noise-release', 'low-pass', 'high-pass', "
          "'noise-level', 'tone-level', 'noise', 'tone-filtered', 'filter-slope'",
          "t.kvp:3:10: 'tone' is off or on (or a number 0..255), not 'maybe'",
          "t.kvp:4:8: no op is called 'wobble' (an op is named, or written as its byte, "
          "0x00..0xff)",
          "t.kvp:6:8: copy needs 'source'"}},
    };
    // The whole list is compared, so an extra or missing line fails just as a wrong message does.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(errors_of(c.text), c.errors);
    }
}

TEST(ProgramText, StopsAfterTwentyMistakesWithALineThatSaysSo) {
    std::string text;
    for (int i = 0; i < 30; i++)
        text += "bogus\n";
    std::vector<std::string> errors = errors_of(text);
    // The count of 21 is the first 20 mistakes plus the notice.
    ASSERT_EQ(errors.size(), 21u);
    EXPECT_EQ(errors[19], "t.kvp:20:1: a line is 'slot', 'instrument', 'action', 'NAME = VALUE' "
                          "or a note row, not 'bogus'");
    EXPECT_EQ(errors[20], "t.kvp:21:1: more mistakes follow; the first 20 are shown");
}

// What an action lacks is found at its end, after the mistakes of its later lines: it still
// comes first, and the 20 shown are the first 20 of the text.
TEST(ProgramText, TheFirstTwentyMistakesOfTheTextAreShownInItsOrder) {
    std::string text = "action copy -> 3\n";
    for (int i = 0; i < 30; i++)
        text += "bogus\n";
    text += "action copy -> 4\n";
    std::vector<std::string> errors = errors_of(text);
    ASSERT_EQ(errors.size(), 21u);
    EXPECT_EQ(errors[0], "t.kvp:1:8: copy needs 'source'");
    for (int i = 1; i < 20; i++)
        EXPECT_EQ(errors[i], "t.kvp:" + std::to_string(i + 1) +
                                 ":1: a line is 'slot', 'instrument', 'action', 'NAME = VALUE' "
                                 "or a note row, not 'bogus'");
    EXPECT_EQ(errors[20], "t.kvp:21:1: more mistakes follow; the first 20 are shown");
}

// A text written on Linux (LF), Windows (CR LF) or an old Mac (CR), or with its line ends
// mixed, is the same program, and its mistakes are on the same lines.
TEST(ProgramText, LineFeedsCarriageReturnsAndBothEndLinesAlike) {
    // The blank line inside the action does not end it, so note and length both belong to the
    // sine.
    const std::vector<std::string> lines = {"# a sine and its copy",
                                            "slot 3 \"low\"",
                                            "action shaped-sine -> low",
                                            "  note = A-4",
                                            "",
                                            "  length = 0.5",
                                            "action copy -> 4",
                                            "  source = low"};
    // Line i gets ends[i % ends.size()]. A single end is therefore used throughout, while three
    // ends rotate LF, CR and CR LF over the lines.
    auto joined = [&](const std::vector<std::string>& ends) {
        std::string text;
        for (size_t i = 0; i < lines.size(); i++)
            text += lines[i] + ends[i % ends.size()];
        return text;
    };
    const ProgramData expected = parsed(joined({"\n"}));
    // The LF text serves as the reference: shaped-sine 0x81, then copy 0x08.
    ASSERT_EQ(expected.ops, (std::vector<uint8_t>{0x81, 0x08}));
    for (const std::vector<std::string>& ends :
         {std::vector<std::string>{"\r"}, {"\r\n"}, {"\n", "\r", "\r\n"}}) {
        std::string text = joined(ends);
        SCOPED_TRACE(text);
        EXPECT_EQ(parsed(text), expected);
        // The copy's source taken away: the mistake is on line 7 whatever ends the lines.
        text.erase(text.rfind("  source"));
        EXPECT_EQ(errors_of(text), std::vector<std::string>{"t.kvp:7:8: copy needs 'source'"});
    }
    // A CR LF is one line end, a LF CR two.
    EXPECT_EQ(errors_of("slot 3 \"a\"\r\nbogus\n\rbogus"),
              (std::vector<std::string>{
                  "t.kvp:2:1: a line is 'slot', 'instrument', 'action', 'NAME = VALUE' or a "
                  "note row, not 'bogus'",
                  "t.kvp:4:1: a line is 'slot', 'instrument', 'action', 'NAME = VALUE' or a "
                  "note row, not 'bogus'"}));
}

// Every byte of a word is shown in a message, so that a NUL does not end it, a terminal
// control does not act and a backslash written in the text is told from an escaped byte.
TEST(ProgramText, MessagesShowEveryByteOfTheWordsTheyQuote) {
    using namespace std::string_literals;
    EXPECT_EQ(errors_of("action co\0py -> 3\nbogus\n"s),
              (std::vector<std::string>{
                  "t.kvp:1:8: no op is called 'co\\x00py' (an op is named, or written as its "
                  "byte, 0x00..0xff)",
                  "t.kvp:2:1: a line is 'slot', 'instrument', 'action', 'NAME = VALUE' or a "
                  "note row, not 'bogus'"}));
    // A raw escape byte is shown as \x1B. The same characters typed into the text keep a literal
    // backslash, which the message doubles, so the two lines read differently.
    EXPECT_EQ(errors_of("\x1b[2J\n\\x1B[2J\n"),
              (std::vector<std::string>{
                  "t.kvp:1:1: a line is 'slot', 'instrument', 'action', 'NAME = VALUE' or a "
                  "note row, not '\\x1B[2J'",
                  "t.kvp:2:1: a line is 'slot', 'instrument', 'action', 'NAME = VALUE' or a "
                  "note row, not '\\\\x1B[2J'"}));
    EXPECT_EQ(errors_of("action mix -> 2\n  source-1 = \"b\xe2\x80\xaeoom\"\n"),
              std::vector<std::string>{"t.kvp:2:14: no slot is named \"b\\u202Eoom\" (a slot is a "
                                       "number, a name or none)"});
    EXPECT_EQ(errors_of("action shaped-sine -> 2\n  length = 1\xef\xbb\xbf\n  note = C-4\n"),
              std::vector<std::string>{"t.kvp:2:12: '1\\uFEFF' is not a number"});
    // The text's name too.
    ProgramData data;
    std::vector<std::string> errors;
    EXPECT_FALSE(program_text_parse("bogus", "a\x1b]0;x\x07.kvp", data, errors));
    ASSERT_EQ(errors.size(), 1u);
    // rfind from position 0 tests for a prefix: the file name is escaped like any quoted word, and
    // ":1:1: " follows it.
    EXPECT_EQ(errors[0].rfind("a\\x1B]0;x\\x07.kvp:1:1: ", 0), 0u) << errors[0];
}

// A program of nothing, read from an empty or comment-only text, prints as a comment that says
// so and reads back as the same program.
TEST(ProgramText, AnEmptyProgramPrintsAsACommentAndReadsBack) {
    const std::string comment = "# An empty program: no slot names, instruments or actions.\n";
    // An empty text, a comment-only text, and blank lines ended by CR LF all read as a program
    // with no ops.
    for (const char* text : {"", "# only a comment", "\r\n  \r\n"}) {
        SCOPED_TRACE(text);
        ProgramData data = parsed(text);
        EXPECT_TRUE(data.ops.empty());
        std::string printed, reason;
        // Printing must succeed and give exactly the one comment line with its line end. Reading
        // that back must give a program equal to the first, padding included.
        ASSERT_TRUE(program_text_print(data, printed, reason)) << reason;
        EXPECT_EQ(printed, comment);
        EXPECT_EQ(parsed(printed), data);
    }
}

// Streams that the text cannot say, each made from a good program by one change.
TEST(ProgramText, PrinterRefusesWhatTheTextCannotSay) {
    // The sine's note is byte 0, and the sequencer's channels, rows and speed are bytes 1 to 3.
    // Its one cell starts at byte 4 as note, slot and volume, followed by bytes the sequencer does
    // not read. So bytes[4 + 1] is the cell's slot and bytes[4 + 3] an unread byte.
    const ProgramData good = parsed("slot 2 \"a\"\ninstrument 1 slot 2\naction shaped-sine -> 2\n"
                                    "  length = 1\n  note = C-4\naction note-sequencer -> 3\n"
                                    "  channels = 1\n  rows = 1\n  speed = 6\n  tempo = 120\n"
                                    "  0 | C-4 2 ..\n");
    std::string text, reason;
    // The unchanged program must print, so each refusal below comes from its one change alone.
    ASSERT_TRUE(program_text_print(good, text, reason)) << reason;
    struct Case {
        const char* change;
        // Each case's captureless lambda converts to this plain function pointer.
        void (*apply)(ProgramData&);
        std::string reason;
    } cases[] = {
        {"target 0", [](ProgramData& d) { d.targets[0] = 0; },
         "action 0 (shaped-sine): its target 0 is not a slot 1..19"},
        {"a NaN", [](ProgramData& d) { d.floats[1] = std::nanf(""); },
         "action 0 (shaped-sine): warp is not a finite number"},
        {"no float padding", [](ProgramData& d) { d.floats.pop_back(); },
         "the streams do not end with the padding after the last action (one float 0, three "
         "bytes 0, one int 0)"},
        {"-0 as padding", [](ProgramData& d) { d.floats.back() = -0.0f; },
         "the streams do not end with the padding after the last action (one float 0, three "
         "bytes 0, one int 0)"},
        {"a short byte stream", [](ProgramData& d) { d.bytes.resize(3); },
         "action 1 (note-sequencer): a stream ends inside it"},
        {"channels 0", [](ProgramData& d) { d.bytes[1] = 0; },
         "action 1 (note-sequencer): channels is 0, outside 1..16"},
        {"an unread cell byte", [](ProgramData& d) { d.bytes[4 + 3] = 9; },
         "action 1 (note-sequencer): a note cell has bytes the sequencer does not read that "
         "are not 0"},
        {"a cell's slot 20", [](ProgramData& d) { d.bytes[4 + 1] = 20; },
         "action 1 (note-sequencer): a note cell names slot 20, not one of 0..19"},
        {"a name with a quote", [](ProgramData& d) { d.slot_names[2] = "a\"b"; },
         "slot 2's name \"a\"b\" is not allowed"},
        {"two slots of one name", [](ProgramData& d) { d.slot_names[5] = "a"; },
         "slots 2 and 5 have the same name \"a\""},
        {"instrument 0", [](ProgramData& d) { d.instruments[0].instrument = 0; },
         "the instrument map is not instruments 1..128 in ascending order, each taking a slot "
         "1..19"},
        {"ops without targets", [](ProgramData& d) { d.targets.pop_back(); },
         "the op and target streams differ in length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Each case changes its own copy of good, leaving the others untouched.
        ProgramData data = good;
        c.apply(data);
        // Printing into a string that already holds text checks that a refused program leaves the
        // output as it was. reason is shared across cases, so each refusal must overwrite it with
        // its own message, in which actions are counted from 0.
        std::string after = "untouched";
        EXPECT_FALSE(program_text_print(data, after, reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(after, "untouched");
    }
}

// text_of_float gives the shortest text that reads back to the same float. For example, 123456789
// has no exact float and prints as the nearest one, 123456792, while 1e20 is written with a signed
// exponent.
TEST(ProgramTextValues, FloatsPrintShortestAndReadBackBitForBit) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1.9f, "1.9"},
        {0.17777778f, "0.17777778"},
        {-0.21f, "-0.21"},
        {123456789.0f, "123456792"},
        {1e20f, "1e+20"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::lowest(), "-3.4028235e+38"},
        {std::numeric_limits<float>::min(), "1.1754944e-38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {-std::numeric_limits<float>::denorm_min(), "-1e-45"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_of_float(c.value), c.text);
        // back starts at 1.0f, which no case uses, so a read that never wrote it would fail the
        // bit comparison.
        float back = 1.0f;
        std::string why;
        ASSERT_TRUE(text_float(c.text, back, why)) << c.text << ": " << why;
        EXPECT_EQ(bits(back), bits(c.value)) << c.text;
    }
    // Other spellings of the same floats.
    for (auto [text, value] : {std::pair{"1.", 1.0f}, {".5", 0.5f}, {"2E3", 2000.0f},
                               {"1e-45", std::numeric_limits<float>::denorm_min()},
                               {"0.000", 0.0f}, {"-0e5", -0.0f}}) {
        float read = 7.0f;
        std::string why;
        ASSERT_TRUE(text_float(text, read, why)) << text;
        EXPECT_EQ(bits(read), bits(value)) << text;
    }
    // The refused texts include a leading space, hex and inf, so reading neither skips spaces nor
    // takes hex or infinity.
    for (const char* bad : {"", "-", ".", "e5", "1e", "1e+", "0x10", "inf", "1.2.3", "1,5", " 1"}) {
        float read = 0;
        std::string why;
        EXPECT_FALSE(text_float(bad, read, why)) << "'" << bad << "'";
    }
}

// Notes count 12 per octave from C-0 = 0. So A-4 = 4 × 12 + 9 = 57, F#3 = 3 × 12 + 6 = 42, and B-9
// = 9 × 12 + 11 = 119. A lower-case letter is read too.
TEST(ProgramTextValues, NotesInTrackerNotation) {
    struct Case {
        const char* text;
        int note;
    } cases[] = {{"C-0", 0}, {"C#0", 1}, {"A-4", 57}, {"C-4", 48}, {"a#4", 58}, {"B-9", 119},
                 {"F#3", 42}};
    for (const Case& c : cases) {
        // note starts at -1, so an output left untouched is never taken for a match; C-0 expects
        // 0.
        int note = -1;
        EXPECT_TRUE(text_note(c.text, note)) << c.text;
        EXPECT_EQ(note, c.note) << c.text;
    }
    // Every note 0..119, printed and read back, must come back unchanged.
    for (int note = 0; note < 120; note++) {
        int back = -1;
        EXPECT_TRUE(text_note(text_of_note(note), back));
        EXPECT_EQ(back, note);
    }
    // The refused forms are E# and B#, the letter H, a two-digit octave, a missing '-', a doubled
    // '-', a flat, and the no-note marker "---".
    for (const char* bad : {"E#4", "B#4", "H-4", "C-10", "C4", "C--", "Cb4", "---"}) {
        int note = -1;
        EXPECT_FALSE(text_note(bad, note)) << bad;
    }
}

} // namespace
