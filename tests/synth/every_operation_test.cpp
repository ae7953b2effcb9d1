// One program that runs the note sequencer, the wave table, every slot transform and every
// filter and effect on each other's output, pinned to the bit by a digest of each slot it
// leaves. The digests were taken when the output agreed, bit for bit, with a separately
// written rendering of the same program; so speed work cannot change a bit of an operation
// that the embedded program does not use without this test noticing.
#include "action_run.h"
#include "numeric/math_functions.h"
#include "synth/op_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

uint64_t digest(const std::vector<double>& samples) {
    uint64_t hash = 14695981039346656037ull;
    for (double v : samples) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int byte = 0; byte < 8; byte++) {
            hash ^= (bits >> (8 * byte)) & 0xff;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

// Op 0x07's bytes: channels, rows, speed, then each row's cells (note, slot, volume, 0, 0).
struct Cell {
    int row, channel, note, slot, volume;
};
std::vector<uint8_t> note_bytes(int channels, int rows, int speed, std::vector<Cell> cells) {
    std::vector<uint8_t> bytes = {uint8_t(channels), uint8_t(rows), uint8_t(speed)};
    bytes.resize(3 + channels * rows * 5, 0);
    for (const Cell& c : cells) {
        size_t at = 3 + (c.row * channels + c.channel) * 5;
        bytes[at] = uint8_t(c.note);
        bytes[at + 1] = uint8_t(c.slot);
        bytes[at + 2] = uint8_t(c.volume);
    }
    return bytes;
}

std::vector<ActionSpec> every_operation_program() {
    return {
        {0x86,
         1,
         {0.1f, 0.7f, 0.3f, 0.4f, 0.8f, 0.37f, 0.11f, 0, 0.2f, 0.4f, 1, 1, 0.1f},
         {45, 3, 1},
         {}},
        {0x81, 2, {0.12f, 0.3f, 0.7f, 0.9f}, {52}, {}},
        {0x09, 3, {0.5f, 0.3f, 9, 0.7f, 0, 0, 0, 0}, {1, 2, 0, 1, 0, 0, 0, 0}, {}},
        {0x0f, 3, {180, 120, 200, 90, 150, 210, 60, 170, 130, 190}, {}, {}},
        {0x15, 3, {0.3f, 0.5f, 0.8f, -0.4f, 20, 50, 0.6f, 0.3f, 0.5f, 0.9f}, {2}, {}},
        {0x18, 1, {0.6f, 0, -0.5f, 0.5f, 1, 1, 0}, {0, 3}, {}},
        {0x1b, 2, {}, {}, {}},
        {0x1d, 3, {}, {}, {100, 3099}},
        {0x5a, 3, {}, {}, {}},
        {0x5c, 1, {}, {}, {}},
        {0x4e,
         1,
         {0.6f, 0.7f, 0, 0.1f, 0.5f, 0.6f, 1, 1, 0, 0.2f, 1, 0.9f, 0, 0, 0.5f, 0.7f, 1, 1},
         {0, 3, 2, 3},
         {}},
        {0x52, 2, {3, 8, 0.4f, 0.5f, 0.3f, 0.6f}, {4}, {}},
        {0x53, 3, {0.7f, 1, 4, 0.5f, 1.2f}, {}, {}},
        {0x5e, 2, {0.7f, 0.9f, 0.3f, 0.2f, 150, 0.8f}, {2}, {}},
        {0x16, 3, {0.1f, 1, 5, 2, 9, -1, 1, -2, 0.5f, 0.1f, 2, 0.3f, 1.2f, 0.3f, 0.9f}, {}, {}},
        {0x07,
         5,
         {},
         note_bytes(3, 6, 2,
                    {{0, 0, 60, 1, 0},
                     {0, 1, 48, 2, 50},
                     {1, 2, 55, 3, 0},
                     {2, 0, 0, 0, 30},
                     {3, 1, 50, 0, 0},
                     {4, 0, 62, 4, 100},
                     {5, 2, 0, 0, 1}}),
         {300}},
        {0x50, 5, {0.7f, 0.6f, 0.9f, 0.3f, 1.1f, 0, 0, 0.5f, 0.9f, 1, 0.6f}, {0, 3}, {}},
        {0x57, 5, {2.2f, 0, 1, 0.3f, 0.2f, 1, 0.8f}, {0, 3}, {}},
        {0x51, 5, {0.8f, 0.2f, 1.3f, 0, 0, 0.4f, 0.8f, 1, 0.9f}, {0, 3}, {}},
        {0x59, 5, {0, 0.2f, 1, 0.9f, 0, 0.9f, 1, 0.3f}, {0, 2, 2}, {}},
        {0x54, 5, {13, 17, 11, 300, 40, 0.9f, 0.4f, 100, 0.5f}, {}, {}},
    };
}

TEST(EveryOperation, EachSlotOfTheProgramMatchesItsRecordedDigest) {
    const std::vector<ActionSpec> program = every_operation_program();
    const struct {
        int slot;
        size_t length;
        uint64_t digest;          // glibc
        uint64_t portable_digest; // the portable functions: Windows, the web
    } expected[] = {
        {1, 4410, 0x08a62973df6dd5a3ull, 0x47ca0f29615e255eull},
        {2, 5291, 0x5a18bd5ef2ccbd20ull, 0x14b5ae28b90caa88ull},
        {3, 4410, 0x0e32b1d223fdaad5ull, 0x6ae0a70bd1a6ddafull},
        {5, 4410, 0x7746eb4e877ea902ull, 0xed2dbf773178435bull},
    };
    ActionRun run;
    run.run(program);
    for (const auto& e : expected) {
        std::vector<double> samples = run.slot(e.slot);
        ASSERT_EQ(samples.size(), e.length) << "slot " << e.slot;
        EXPECT_EQ(digest(samples), MATH_PORTABLE ? e.portable_digest : e.digest)
            << "slot " << e.slot << std::hex << ": 0x" << digest(samples);
    }
}

// A run on threads lends its one set of delay lines only to the ops said to use them: every
// other op must render without touching a line.
TEST(EveryOperation, OnlyTheOpsSaidToUseTheDelayLinesWriteThem) {
    ActionRun run;
    int users = 0;
    for (const ActionSpec& action : every_operation_program()) {
        run.run({action});
        const bool* written = run.frame->synth.delay_line_written;
        bool wrote = std::any_of(written, written + DELAY_LINE_COUNT, [](bool w) { return w; });
        OpDescription op = op_describe(action.op);
        EXPECT_EQ(wrote, op.uses_delay_lines) << op_text(action.op).name;
        users += wrote;
    }
    EXPECT_EQ(users, 4); // the chorus, the flanger and the two reverbs
}

} // namespace
