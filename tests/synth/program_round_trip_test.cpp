// Text to streams to text: the built-in program's text and thousands of generated programs (every
// op byte, every kind of parameter, curves, note cells, extreme floats) read back to the same
// streams, and the printed text is a fixed point.
#include "synth/embedded_render_program.h"
#include "synth/op_parameters.h"
#include "synth/op_table.h"
#include "synth/program_actions.h"
#include "synth/program_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

namespace {

std::string read_text(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Prints, reads the text back and prints again: the program and the text must come back the
// same. Returns the text.
std::string expect_round_trip(const ProgramData& data) {
    std::string text, reason;
    // Both prints must succeed, and the second must reproduce the first exactly, so the printed
    // text is a fixed point.
    EXPECT_TRUE(program_text_print(data, text, reason)) << reason;
    ProgramData back;
    std::vector<std::string> errors;
    EXPECT_TRUE(program_text_parse(text, "printed.kvp", back, errors)) << text;
    for (const std::string& line : errors)
        ADD_FAILURE() << line;
    EXPECT_TRUE(back == data) << text;
    // Bit for bit: -0 and 0 compare equal as floats.
    EXPECT_EQ(back.floats.size(), data.floats.size());
    if (back.floats.size() == data.floats.size()) {
        // Bit comparison catches a -0 read back as 0, which == would miss; the 4 is the byte size
        // of each stored float.
        EXPECT_EQ(std::memcmp(back.floats.data(), data.floats.data(), data.floats.size() * 4), 0);
    }
    std::string again;
    EXPECT_TRUE(program_text_print(back, again, reason)) << reason;
    EXPECT_EQ(again, text);
    return text;
}

TEST(ProgramRoundTrip, TheBuiltInProgramsTextAssemblesToTheEmbeddedProgram) {
    std::string text = read_text(KORVEX_BUILTIN_TEXT);
    ASSERT_FALSE(text.empty()) << KORVEX_BUILTIN_TEXT;
    ProgramData data;
    std::vector<std::string> errors;
    // errors[0] is read only when the parse fails, which relies on a failed parse reporting at
    // least one line.
    ASSERT_TRUE(program_text_parse(text, "korvex.kvp", data, errors)) << errors[0];
    EXPECT_TRUE(data == embedded_program_data());
    EXPECT_EQ(data.instruments,
              (std::vector<InstrumentSlot>{{1, 5}, {2, 4}, {3, 6}, {4, 6}, {5, 6}, {6, 6}}));
    EXPECT_EQ(data.slot_names[5], "echo boom");
    expect_round_trip(data);
}

// Generated programs. The generator draws raw 32-bit values (the same on every standard library)
// and shapes them itself.
struct Generator {
    // A fixed seed makes every run generate the same programs.
    std::mt19937 random{20240601};

    // The result is in 0..n-1, so n must be nonzero.
    uint32_t below(uint32_t n) { return random() % n; }

    float any_float() {
        static const float SPECIAL[] = {0.0f,
                                        -0.0f,
                                        1.0f,
                                        -1.0f,
                                        0.5f,
                                        1.9f,
                                        std::numeric_limits<float>::max(),
                                        std::numeric_limits<float>::lowest(),
                                        std::numeric_limits<float>::min(),
                                        -std::numeric_limits<float>::min(),
                                        std::numeric_limits<float>::denorm_min(),
                                        -std::numeric_limits<float>::denorm_min(),
                                        1.17549421e-38f, // the largest denormal
                                        0.1f,
                                        1e-7f,
                                        3e9f};
        // Each of the three kinds of float is equally likely.
        switch (below(3)) {
        case 0:
            return SPECIAL[below(std::size(SPECIAL))];
        case 1: // a short decimal, the kind people write
            // Values run from -10.000 to 10.000 in steps of 0.001.
            return static_cast<float>(static_cast<int>(below(20001)) - 10000) / 1000.0f;
        default: { // any finite bit pattern
            uint32_t b = random();
            // An all-ones exponent (inf or NaN) loses its lowest exponent bit, so 0x7f800000
            // becomes the finite 0x7f000000.
            if ((b & 0x7f800000u) == 0x7f800000u) b &= 0xff7fffffu;
            float f;
            std::memcpy(&f, &b, sizeof f);
            return f;
        }
        }
    }

    // Both ends are inclusive, so high must not be below low.
    uint8_t byte_in(int32_t low, int32_t high) {
        return static_cast<uint8_t>(low + static_cast<int32_t>(below(high - low + 1)));
    }

    uint8_t slot_or_none(bool none_allowed) {
        // A third of the slots allowed to be empty get 0; every other slot lies in
        // 1..SLOT_COUNT-1.
        return none_allowed && below(3) == 0 ? 0 : byte_in(1, SLOT_COUNT - 1);
    }

    void note_cells(ProgramAction& a) {
        // The grid has bytes[0] * bytes[1] cells, all zeroed first, and about a third of them are
        // then filled.
        a.cells.assign(static_cast<size_t>(a.bytes[0]) * a.bytes[1] * NOTE_CELL_BYTES, 0);
        for (size_t at = 0; at < a.cells.size(); at += NOTE_CELL_BYTES) {
            if (below(3) != 0) continue; // most cells empty
            a.cells[at] = static_cast<uint8_t>(random());
            a.cells[at + 1] = below(4) == 0 ? 0 : byte_in(0, SLOT_COUNT - 1);
            a.cells[at + 2] = static_cast<uint8_t>(random());
        }
    }

    ProgramAction action() {
        ProgramAction a;
        // Half the draws take any byte, including those outside the rows; the other half pick a
        // row.
        a.op_byte = static_cast<uint8_t>(below(2) ? random() : OP_TABLE[below(OP_COUNT)].op_byte);
        a.target = byte_in(1, SLOT_COUNT - 1);
        for (const OpParameter& p : op_text(a.op_byte).parameters) {
            if (!op_parameter_taken(a.op_byte, p)) continue;
            // An optional parameter takes its neutral value a third of the time.
            bool neutral = p.optional && below(3) == 0;
            switch (p.kind) {
            case ParameterKind::number:
                a.floats[p.index] = neutral ? p.neutral : any_float();
                break;
            case ParameterKind::integer:
                if (p.place == ParameterPlace::int_param)
                    a.ints[p.index] = p.low + static_cast<int32_t>(random() % (p.high - p.low + 1u));
                else
                    a.bytes[p.index] = neutral ? static_cast<uint8_t>(p.neutral)
                                               : byte_in(p.low, p.high);
                break;
            case ParameterKind::note:
            case ParameterKind::choice:
                // Notes and choices take any byte, so values outside the named choices must also
                // round-trip.
                a.bytes[p.index] = static_cast<uint8_t>(random());
                break;
            case ParameterKind::slot:
            case ParameterKind::slot_or_none:
                a.bytes[p.index] = slot_or_none(p.kind == ParameterKind::slot_or_none);
                break;
            case ParameterKind::points:
                // A quarter of curves get up to 255 points, the rest up to 7, so both short and
                // long curves are covered.
                a.curves[p.index].resize(below(4) == 0 ? below(256) : below(8));
                for (CurvePoint& point : a.curves[p.index])
                    point = {any_float(), any_float()};
                break;
            // A point count takes no value of its own here; only the curve's vector is filled.
            case ParameterKind::point_count:
                break;
            }
        }
        OpDescription op = op_describe(a.op_byte);
        if (op.extra & EXTRA_NOTE_CELLS) {
            // Halving bytes[1] shrinks the grid until it fits. note_cells sizes the cells from
            // these bytes, so it must come after.
            while (!program_cells_fit(a.bytes[0], a.bytes[1]))
                a.bytes[1] = static_cast<uint8_t>(a.bytes[1] / 2);
            note_cells(a);
        }
        // The pair is ordered so that ints[0] <= ints[1].
        if ((op.extra & EXTRA_TWO_INTS) && a.ints[0] > a.ints[1]) std::swap(a.ints[0], a.ints[1]);
        return a;
    }

    ProgramData program() {
        // Zero to five actions, so empty programs are included.
        std::vector<ProgramAction> actions(below(6));
        for (ProgramAction& a : actions)
            a = action();
        ProgramData data;
        program_assemble(actions, data);
        static const char* const NAMES[] = {"kick", "echo boom", "a \\ b", "#not a comment",
                                            "none", "..", "0", "x=y", "-> |"};
        // Each name carries its slot number as a suffix, so no two slots share a name. The bases
        // put quotes, '#', '->', '=', '|' and backslashes in front of the printer.
        for (int s = 1; s < SLOT_COUNT; s++)
            if (below(4) == 0) data.slot_names[s] = NAMES[below(std::size(NAMES))] + std::to_string(s);
        // Each instrument number has a 1 in 40 chance of being used, and the numbers ascend.
        for (int32_t i = 1; i <= PROGRAM_INSTRUMENTS_MAX; i++)
            if (below(40) == 0) data.instruments.push_back({i, byte_in(1, SLOT_COUNT - 1)});
        return data;
    }
};

TEST(ProgramRoundTrip, GeneratedProgramsComeBackTheSame) {
    Generator generator;
    int ops_seen[256] = {};
    // The loop stops after the first failure so that one fault is not reported thousands of times.
    for (int i = 0; i < 3000 && !testing::Test::HasFailure(); i++) {
        ProgramData data = generator.program();
        for (uint8_t op : data.ops)
            ops_seen[op]++;
        expect_round_trip(data);
    }
    // Every row's op byte came up, and op bytes outside the rows too.
    for (const OpDescription& row : OP_TABLE)
        EXPECT_GT(ops_seen[row.op_byte], 0) << op_keyword(row.op_byte);
    // 0x41 lies outside the rows, so this proves such bytes were generated too.
    EXPECT_GT(ops_seen[0x41], 0);
}

// A program's actions read back from its streams are the actions it was assembled from.
TEST(ProgramRoundTrip, StreamsReadBackIntoTheSameActions) {
    // The default seed makes these the same first 500 programs as the previous test's.
    Generator generator;
    for (int i = 0; i < 500; i++) {
        ProgramData data = generator.program();
        std::vector<ProgramAction> actions;
        std::string reason;
        // The streams are split back into actions, and reassembling them into a copy must
        // reproduce every stream.
        ASSERT_TRUE(program_actions(data, actions, reason)) << reason;
        ProgramData again = data;
        program_assemble(actions, again);
        ASSERT_TRUE(again == data);
    }
}

} // namespace
