// The op table's parameters column against its counts and extra stream data: every value an op
// takes from the streams is described once, with a name the text form can use, and lookups by
// keyword find each row.
#include "synth/op_parameters.h"
#include "synth/op_table.h"
#include "synth/program_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// OP_TEXT is read by the same index as OP_TABLE, so entry i of each must describe the same op; a
// shorter or reordered OP_TEXT would pair one op's text with another's counts.
TEST(OpParameters, EachRowDescribesExactlyWhatItsOpTakes) {
    for (size_t i = 0; i < OP_TABLE.size(); i++) {
        const OpDescription& row = OP_TABLE[i];
        const OpText& text = OP_TEXT[i];
        SCOPED_TRACE(op_keyword(row.op_byte));
        EXPECT_GT(std::string(text.summary).size(), 0u);
        // One set per stream collects the indices that the parameters claim. A failed insert shows
        // that a value is described twice, and the set sizes and largest members are then matched
        // against the row's counts.
        std::set<int> floats, bytes, ints, curves;
        std::set<std::string> names;
        for (const OpParameter& p : text.parameters) {
            // A row may list only what its op takes; the round-trip generator skips any parameter
            // this predicate rejects.
            EXPECT_TRUE(op_parameter_taken(row.op_byte, p));
            // Point counts have no name or meaning of their own to check; the docs test also
            // expects no table cell for them.
            if (p.kind != ParameterKind::point_count) {
                EXPECT_TRUE(names.insert(p.name).second) << "two parameters named " << p.name;
                EXPECT_GT(std::string(p.meaning).size() + std::string(p.unit).size(), 0u) << p.name;
            }
            // Any place that is not float, byte or int falls through to the curve set.
            bool placed = p.place == ParameterPlace::float_param  ? floats.insert(p.index).second
                          : p.place == ParameterPlace::byte_param ? bytes.insert(p.index).second
                          : p.place == ParameterPlace::int_param  ? ints.insert(p.index).second
                                                                  : curves.insert(p.index).second;
            EXPECT_TRUE(placed) << "two descriptions of one stream value, " << p.name;
            if (p.kind == ParameterKind::choice) {
                EXPECT_FALSE(p.choices.empty()) << p.name;
            }
            // A curve's point count sits in bparam[1 + curve].
            if (p.kind == ParameterKind::points) {
                // A curve and its count are linked by index alone, whatever the count's place: the
                // points of curve 0 need a point_count with index 1, and those of curve 2 need
                // index 3.
                auto counts = [&](const OpParameter& q) {
                    return q.kind == ParameterKind::point_count && q.index == p.index + 1;
                };
                EXPECT_TRUE(std::any_of(text.parameters.begin(), text.parameters.end(), counts))
                    << p.name;
            }
        }
        // When a set's size equals the count and its largest member is count - 1, the indices are
        // exactly 0..count-1 with no gap; float_count 4 needs {0, 1, 2, 3}.
        EXPECT_EQ(static_cast<int>(floats.size()), row.float_count);
        EXPECT_EQ(static_cast<int>(bytes.size()), row.byte_count);
        if (!floats.empty()) {
            EXPECT_EQ(*floats.rbegin(), row.float_count - 1);
        }
        if (!bytes.empty()) {
            EXPECT_EQ(*bytes.rbegin(), row.byte_count - 1);
        }
        // EXTRA_NOTE_CELLS is tested first, so a row carrying both flags is expected to describe
        // one int, not two.
        int expected_ints = (row.extra & EXTRA_NOTE_CELLS) ? 1
                            : (row.extra & EXTRA_TWO_INTS) ? 2
                                                           : 0;
        EXPECT_EQ(static_cast<int>(ints.size()), expected_ints);
        // Set equality also fails on a described curve whose flag is unset.
        std::set<int> expected_curves;
        if (row.extra & EXTRA_CURVE_A) expected_curves.insert(0);
        if (row.extra & EXTRA_CURVE_B) expected_curves.insert(1);
        if (row.extra & EXTRA_CURVE_C) expected_curves.insert(2);
        EXPECT_EQ(curves, expected_curves);
    }
}

TEST(OpParameters, KeywordsAreUniqueAndLeadBackToTheirOpByte) {
    std::set<std::string> keywords;
    for (const OpDescription& row : OP_TABLE) {
        std::string keyword = op_keyword(row.op_byte);
        EXPECT_TRUE(keywords.insert(keyword).second) << keyword;
        EXPECT_EQ(keyword.find(' '), std::string::npos) << keyword;
        uint8_t op_byte = 0;
        // ASSERT ends the test here, because op_byte would otherwise hold a stale value for the
        // next check.
        ASSERT_TRUE(op_byte_of_keyword(keyword, op_byte)) << keyword;
        EXPECT_EQ(op_byte, row.op_byte) << keyword;
    }
    uint8_t op_byte = 0;
    EXPECT_FALSE(op_byte_of_keyword("shaped sine", op_byte)); // the table's name, not a keyword
    // A hex spelling is not accepted by this lookup.
    EXPECT_FALSE(op_byte_of_keyword("0x81", op_byte));
}

// Op bytes outside the rows: those of a row's op index take its counts as raw values, and no
// more of the row (not even the delay lines of 0x12, the chorus's index); those of op indices
// 32..63, which have no row, take nothing.
TEST(OpParameters, OpBytesOutsideTheRowsTakeRawValues) {
    // Each case gives the keyword printed for a byte and the raw counts expected. 0xc0 and 0x12
    // keep the 14/4 and 6/1 counts of their op index's row, while 0x21, 0x60 and 0xff take
    // nothing.
    struct Case {
        uint8_t op_byte;
        const char* keyword;
        int floats, bytes;
    } cases[] = {{0x41, "0x41", 4, 1}, {0x01, "0x01", 4, 1}, {0xc0, "0xc0", 14, 4},
                 {0x12, "0x12", 6, 1}, {0x21, "0x21", 0, 0}, {0xff, "0xff", 0, 0},
                 {0x60, "0x60", 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(op_keyword(c.op_byte), c.keyword);
        OpDescription op = op_describe(c.op_byte);
        EXPECT_EQ(op.float_count, c.floats) << c.keyword;
        EXPECT_EQ(op.byte_count, c.bytes) << c.keyword;
        EXPECT_EQ(op.extra, EXTRA_NONE) << c.keyword;
        EXPECT_EQ(op.operation, nullptr) << c.keyword;
        EXPECT_FALSE(op.uses_delay_lines) << c.keyword;
        // Only parameters the predicate accepts are counted, and each must be optional. Any place
        // other than float_param is counted as a byte.
        int taken_floats = 0, taken_bytes = 0;
        for (const OpParameter& p : op_text(c.op_byte).parameters) {
            if (!op_parameter_taken(c.op_byte, p)) continue;
            EXPECT_TRUE(p.optional) << p.name;
            (p.place == ParameterPlace::float_param ? taken_floats : taken_bytes)++;
        }
        EXPECT_EQ(taken_floats, c.floats) << c.keyword;
        EXPECT_EQ(taken_bytes, c.bytes) << c.keyword;
    }
    // Even an op byte that takes nothing still reports the target length rule.
    EXPECT_EQ(op_describe(0x21).length_rule, LengthRule::target);
}

// Reads the file as raw bytes. A file that cannot be opened gives an empty string, which the
// caller checks with ASSERT_FALSE.
std::string read_text(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// docs/render_programs.md holds a section per op with a row per parameter, as the table says,
// and its first example reads as a program.
TEST(OpParameters, TheDocsDescribeEveryOpAndParameter) {
    std::string docs = read_text(KORVEX_PROGRAM_DOCS);
    ASSERT_FALSE(docs.empty()) << KORVEX_PROGRAM_DOCS;
    for (const OpDescription& row : OP_TABLE) {
        char heading[64];
        // A keyword kw at byte 0x0f gives the heading "### `kw` (0x0f)", and the docs must match
        // it exactly.
        std::snprintf(heading, sizeof heading, "### `%s` (0x%02x)", op_keyword(row.op_byte).c_str(),
                      row.op_byte);
        size_t start = docs.find(heading);
        ASSERT_NE(start, std::string::npos) << heading;
        // The search starts one byte in so that it skips the section's own heading; the section
        // then runs up to the next level-three heading.
        size_t end = docs.find("\n### ", start + 1);
        // When no later heading exists, end stays npos and substr takes the rest of the file.
        std::string section = docs.substr(start, end == std::string::npos ? end : end - start);
        for (const OpParameter& p : op_text(row.op_byte).parameters) {
            if (p.kind == ParameterKind::point_count) continue;
            // The parameter's name must open a table row as its first cell.
            std::string cell = std::string("| `") + p.name + "` | ";
            EXPECT_NE(section.find(cell), std::string::npos) << heading << ": " << p.name;
        }
    }
    // If the heading is missing, the inner find returns npos, the outer find also returns npos,
    // and the ASSERT below stops the test.
    size_t example = docs.find("```\n", docs.find("## A first program"));
    ASSERT_NE(example, std::string::npos);
    size_t example_end = docs.find("```", example + 4);
    ProgramData data;
    std::vector<std::string> errors;
    // The offset of 4 skips the "```\n" fence line itself.
    EXPECT_TRUE(program_text_parse(docs.substr(example + 4, example_end - example - 4), "docs",
                                   data, errors))
        << (errors.empty() ? "" : errors[0]);
    // The example must also assemble to exactly three ops.
    EXPECT_EQ(data.ops.size(), 3u);
}

} // namespace
