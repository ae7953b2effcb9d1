// The interpreter: stream decoding, length rules, slot replacement, the per-sample loop's flags,
// the delay position and the steps around ops 0x16, 0x5c and 0x5e.
#include "synth/action_steps.h"
#include "synth/generators/oscillators.h"
#include "synth/generators/synth_state.h"
#include "synth/op_table.h"
#include "tests/synth/test_program.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

// A plain sine at note 57 (warp 0.5, shape 0.5, gain 1) lasting `seconds`.
TestProgram& sine_into(TestProgram& p, uint8_t target, float seconds) {
    return p.action(0x81, target, {seconds, 0.5f, 0.5f, 1.0f}, {57});
}

// Lengths are seconds times 44100, truncated after the float is widened: 0.01f is slightly below
// 0.01, so it gives 440.99999… and then 440, not 441. Likewise 1.9f lies just under 1.9 and gives
// 83789, while 2.7f lies just over 2.7 and gives 119070. Zero and negative seconds give no
// samples.
TEST(LengthRules, SecondsTruncateTheFloatNearestTheWrittenValue) {
    struct Case {
        float seconds;
        int32_t length;
    } cases[] = {{1.9f, 83789}, {2.7f, 119070}, {0.5f, 22050}, {0.01f, 440}, {0.0f, 0}, {-1.0f, 0}};
    for (auto c : cases) {
        TestProgram p;
        sine_into(p, 3, c.seconds);
        TestRun r;
        r.run(p);
        EXPECT_EQ(r.slots.length[3], c.length) << c.seconds;
    }
}

// The second action into slot 4 replaces the first action's 440 samples. Zero seconds leaves the
// slot with no length and no buffer at all.
TEST(LengthRules, ZeroLengthEmptiesTheTarget) {
    TestProgram p;
    sine_into(p, 4, 0.01f);
    sine_into(p, 4, 0.0f);
    TestRun r;
    r.run(p);
    EXPECT_EQ(r.slots.length[4], 0);
    EXPECT_EQ(r.slots.samples[4], nullptr);
}

// From the cases, samples per row equal 2646000 × speed / (24 × tempo), and the length is rows
// times that, truncated. For example, 2646000 × 12 / (24 × 125) = 10584, and 8 rows give 84672.
// The third case has 3 rows of 1.1025 samples, which gives 3.
TEST(LengthRules, RowsOfTheNoteSequencer) {
    struct Case {
        uint8_t channels, rows, speed;
        int32_t tempo;
        double samples_per_row;
        int32_t length;
    } cases[] = {{2, 16, 6, 120, 5512.5, 88200},
                 {4, 8, 12, 125, 10584.0, 84672},
                 {1, 3, 1, 100000, 2646000.0 / 2400000.0, 3}};
    for (auto c : cases) {
        TestProgram p;
        // Each cell is five zero bytes, so every row is silent; only the timing and the cursors
        // matter here.
        std::vector<uint8_t> cells(static_cast<size_t>(c.channels) * c.rows * 5, 0);
        p.action(0x07, 5, {}, {c.channels, c.rows, c.speed}, {}, cells, {c.tempo});
        TestRun r;
        r.run(p);
        // The compare is exact because every case's samples_per_row is a value a double holds
        // exactly, or is computed by the same division.
        EXPECT_EQ(r.frame->samples_per_row, c.samples_per_row);
        EXPECT_EQ(r.slots.length[5], c.length);
        // Decoding consumes the three header bytes and every cell byte, and one int for the tempo.
        EXPECT_EQ(r.frame->byte_cursor, 3 + static_cast<int>(cells.size()));
        EXPECT_EQ(r.frame->int_cursor, 1);
    }
}

// Each op takes its length by one rule. A copy takes its source's length, a mix the longest of its
// named sources, a crop its inclusive range, and an op reading its target keeps the target's
// length.
TEST(LengthRules, SourceLongestRangeAndTarget) {
    TestRun r;
    slot_fill(r.slots, 3, std::vector<double>(7, 0.5));
    slot_fill(r.slots, 5, std::vector<double>(12, 0.25));
    slot_fill(r.slots, 9, std::vector<double>(40, 0.125));
    TestProgram p;
    p.action(0x08, 11, {}, {3});                                            // source: 7
    // Source 0 counts as none, so only slots 3 (7 samples) and 5 (12 samples) compete, and the
    // longest is 12.
    p.action(0x09, 12, {1, 1, 1, 1, 1, 1, 1, 1}, {3, 0, 5, 0, 0, 0, 0, 0}); // longest: 12
    p.action(0x09, 13, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}); // all none: 0
    // Indices 10 to 19 inclusive give 10 samples, and the two ints stay in iparam after decoding.
    p.action(0x1d, 14, {}, {}, {}, {}, {10, 19});                           // range: 10
    p.action(0x5a, 9, {}, {});                                              // target: 40
    r.run(p);
    EXPECT_EQ(r.slots.length[11], 7);
    EXPECT_EQ(r.slots.length[12], 12);
    EXPECT_EQ(r.slots.length[13], 0);
    EXPECT_EQ(r.slots.length[14], 10);
    EXPECT_EQ(r.slots.length[9], 40);
    EXPECT_EQ(r.frame->iparam[0], 10);
    EXPECT_EQ(r.frame->iparam[1], 19);
}

// A reversed crop range and a tempo of 0 end as empty slots rather than errors. A billion seconds
// is cut to MAX_SLOT_LENGTH.
TEST(LengthRules, ImpossibleLengthsGiveEmptySlotsAndHugeOnesAreCut) {
    TestRun r;
    slot_fill(r.slots, 2, {1.0});
    TestProgram p;
    p.action(0x1d, 2, {}, {}, {}, {}, {19, 10});
    // The 20 cell bytes match 1 channel × 4 rows × 5 bytes, so only the tempo makes this length
    // impossible.
    p.action(0x07, 3, {}, {1, 4, 6}, {}, std::vector<uint8_t>(20, 0), {0}); // tempo 0
    p.action(0x01, 4, {1e9f, 0, 0, 0}, {0}); // seconds rule without an operation
    r.run(p);
    EXPECT_EQ(r.slots.length[2], 0);
    EXPECT_EQ(r.slots.length[3], 0);
    EXPECT_EQ(r.slots.length[4], MAX_SLOT_LENGTH);
}

// Deleting slot 6 frees its three samples, and deleting the already empty slot 7 changes nothing.
TEST(DeleteOp, EmptiesAFilledSlotAndLeavesAnEmptyOneEmpty) {
    TestRun r;
    slot_fill(r.slots, 6, {1, 2, 3});
    TestProgram p;
    p.action(0x1f, 6, {}, {});
    p.action(0x1f, 7, {}, {});
    r.run(p);
    EXPECT_EQ(r.slots.length[6], 0);
    EXPECT_EQ(r.slots.samples[6], nullptr);
    EXPECT_EQ(r.slots.length[7], 0);
}

// Bytes 1 to 3 give the point counts of curves a, b and c (1, 2 and 3), but the floats fill c
// first, then b, then a. The 2 plain floats plus 6 points of 2 floats each bring the float cursor
// to 14.
TEST(Decoding, CurvesAreReadCBAAndKeepTheirOtherPoints) {
    TestRun r;
    slot_fill(r.slots, 2, {0.0});
    // Seeding every x with 100 + i shows which points the load leaves untouched.
    for (int i = 0; i < 4; i++) {
        r.frame->curve_a.x[i] = r.frame->curve_b.x[i] = r.frame->curve_c.x[i] = 100 + i;
    }
    TestProgram p;
    // Op 0x4e: 2 floats, bytes (unused, 1 point for a, 2 for b, 3 for c).
    p.action(0x4e, 2, {0.5f, 0.25f}, {0, 1, 2, 3},
             {{1, 2},
              {3, 4},
              {5, 6}, // curve_c
              {7, 8},
              {9, 10},    // curve_b
              {11, 12}}); // curve_a
    r.run(p);
    const ActionFrame& f = *r.frame;
    EXPECT_EQ(f.float_cursor, 14);
    EXPECT_EQ(f.curve_c.x[2], 5);
    EXPECT_EQ(f.curve_c.y[2], 6);
    EXPECT_EQ(f.curve_b.x[1], 9);
    EXPECT_EQ(f.curve_a.x[0], 11);
    EXPECT_EQ(f.curve_a.y[0], 12);
    EXPECT_EQ(f.curve_a.x[1], 101); // beyond the loaded points: the old values
    EXPECT_EQ(f.curve_b.x[2], 102);
    EXPECT_EQ(f.curve_c.x[3], 103);
}

TEST(Decoding, ParametersPersistBeyondAnActionsCounts) {
    TestRun r;
    TestProgram p;
    p.action(0x00, 2, {0.001f, 50, 0.1f, 0.5f, 0.5f, 0.01f, 0.5f, 1, 0, 0, 0, 0, 0.2f, 0.75f},
             {1, 0, 1, 1});
    p.action(0x81, 3, {0.002f, 0.5f, 0.5f, 1}, {57});
    r.run(p);
    EXPECT_EQ(r.frame->fparam[0], 0.002f);
    EXPECT_EQ(r.frame->fparam[13], 0.75f); // from action 0
    EXPECT_EQ(r.frame->bparam[0], 57);
    EXPECT_EQ(r.frame->bparam[3], 1); // from action 0
    EXPECT_EQ(r.slots.length[3], 88);
}

// The double 0.1 differs from 0.1f widened, which shows the float is not reparsed. Byte 200 stays
// 200 instead of turning negative.
TEST(Decoding, FloatsAreWidenedAndBytesZeroExtended) {
    TestRun r;
    TestProgram p;
    p.action(0x81, 3, {0.001f, 0.1f, 0.5f, 1}, {200});
    r.run(p);
    EXPECT_EQ(r.frame->fparam[1], static_cast<double>(0.1f));
    EXPECT_NE(r.frame->fparam[1], 0.1);
    EXPECT_EQ(r.frame->bparam[0], 200);
}

// Cells lie row by row, channel by channel, five bytes each, so with 2 channels row 2 channel 1
// starts at (2 × 2 + 1) × 5 = 25. Note bytes read as signed, so 0xff becomes -1. The 30 bytes of 3
// rows are followed by zeros.
TEST(Decoding, NoteCellsAreCopiedAndStateIsPrepared) {
    TestRun r;
    // The channel flag is set before the run so the test shows decoding clears it.
    r.frame->chan_active[3] = 1;
    r.frame->row = 7;
    std::vector<uint8_t> cells(2 * 3 * 5, 0);
    cells[0] = 60;       // row 0, channel 0: note
    cells[1] = 2;        //   slot
    cells[5 * 5] = 0xff; // row 2, channel 1: note -1 as a signed byte
    TestProgram p;
    p.action(0x07, 4, {}, {2, 3, 6}, {}, cells, {120});
    r.run(p);
    const ActionFrame& f = *r.frame;
    EXPECT_EQ(f.note_data[0], 60);
    EXPECT_EQ(f.note_data[1], 2);
    EXPECT_EQ(f.note_data[25], -1);
    EXPECT_EQ(f.note_data[30], 0); // the row after the last is zero
    EXPECT_EQ(f.iparam[0], 120);
    EXPECT_EQ(f.chan_active[3], 0);
}

// The cursor passes all 20400 cell bytes and then the sine's one byte. So the sine after it still
// decodes its own note, and its 0.001 s gives 44 samples.
TEST(Decoding, OversizedNoteDataIsConsumedButNotStoredBeyondItsArea) {
    TestRun r;
    // 16 channels x 255 rows x 5 bytes = 20400 bytes: more than the 8000-byte note area.
    std::vector<uint8_t> cells(20400, 9);
    TestProgram p;
    p.action(0x07, 4, {}, {16, 255, 1}, {}, cells, {30000});
    sine_into(p, 5, 0.001f);
    r.run(p);
    EXPECT_EQ(r.frame->byte_cursor, 3 + 20400 + 1);
    EXPECT_EQ(r.frame->note_data[NOTE_DATA_BYTES - 1], 9);
    EXPECT_EQ(r.slots.length[5], 44); // the next action decodes where it should
}

// Missing floats and bytes read as zero, yet the cursors still advance by the op's counts of 4
// floats and 1 byte. The one float present, 0.03125 s, gives 1378 samples, and the zero gain makes
// each of them 0.
TEST(Decoding, StreamsReadPastTheirEndGiveZeros) {
    TestRun r;
    TestProgram p;
    p.ops = {0x81};
    p.targets = {3};
    p.floats = {0.03125f}; // three floats and the byte are missing
    r.run(p);
    EXPECT_EQ(r.frame->float_cursor, 4);
    EXPECT_EQ(r.frame->byte_cursor, 1);
    EXPECT_EQ(r.frame->fparam[3], 0.0);
    EXPECT_EQ(r.slots.length[3], 1378);
    for (double v : slot_contents(r.slots, 3))
        EXPECT_EQ(v, 0.0); // gain 0
}

// Targets 0, 20 and 255 render nothing but still consume 4 floats each. The fourth action, into
// slot 19, therefore reads its own floats, and the float cursor ends at 16.
TEST(Decoding, TargetsOutsideTheTableAreDecodedAndSkipped) {
    TestRun r;
    TestProgram p;
    sine_into(p, 0, 0.01f);
    sine_into(p, 20, 0.01f);
    sine_into(p, 255, 0.01f);
    sine_into(p, 19, 0.03125f);
    r.run(p);
    EXPECT_EQ(r.slots.length[0], 0);
    EXPECT_EQ(r.slots.length[19], 1378);
    EXPECT_EQ(r.frame->float_cursor, 16);
}

// What the progress callback saw: each action's number and the lengths of slots 1 and 2 then.
struct ProgressLog {
    // Points at the run's slots, so each call reads their lengths as they stand at that moment.
    const RenderSlots* slots;
    std::vector<std::array<int32_t, 3>> calls;
};

void log_progress(int action, void* user) {
    auto* log = static_cast<ProgressLog*>(user);
    log->calls.push_back({action, log->slots->length[1], log->slots->length[2]});
}

// Before action 0, nothing is filled. Before action 1, slot 1 already holds its 440 samples and
// slot 2 is still empty. The log is the same with one thread or two.
TEST(Progress, IsToldEachActionsNumberAfterThePreviousResultAndBeforeItsOwn) {
    TestProgram p;
    sine_into(p, 1, 0.01f);
    sine_into(p, 2, 0.01f);
    for (int threads : {1, 2}) {
        RenderSlots slots;
        ProgressLog log{&slots, {}};
        render_program_run_threads(p.program(), slots, threads, log_progress, &log);
        const std::vector<std::array<int32_t, 3>> expected = {{0, 0, 0}, {1, 440, 0}};
        EXPECT_EQ(log.calls, expected) << threads << " threads";
        EXPECT_EQ(slots.length[2], 440) << threads << " threads";
    }
}

// An empty program makes no calls. A null callback makes none either, even with a user pointer
// given.
TEST(Progress, NoActionsCallNothingAndANullCallbackIsSilence) {
    RenderSlots slots;
    ProgressLog log{&slots, {}};
    render_program_run(TestProgram{}.program(), slots, log_progress, &log);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(slots.length[0], 0);

    TestProgram p;
    sine_into(p, 1, 0.01f);
    render_program_run(p.program(), slots, nullptr, &log);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(slots.length[1], 440);
}

// The frame's action count and cursors cover the whole decoding: 3 actions, 4 + 0 + 4 floats and 1
// + 1 + 1 bytes. Its other fields stay those of action 0, the last that rendered, so sample_index
// 439 is the last of its 440 samples and out equals that sample.
TEST(RecordRun, LeavesTheLastRenderActionsRecordAtTheEndOfTheDecoding) {
    TestProgram p;
    sine_into(p, 2, 0.01f);          // 0: 4 floats, 1 byte; renders 440 samples
    p.action(0x08, 3, {}, {9}); // 1: a copy of the empty slot 9: 1 byte, nothing to render
    sine_into(p, 0, 0.02f);          // 2: no such target: 4 floats, 1 byte, decoded only
    TestRun r;
    r.run(p);
    const ActionFrame& f = *r.frame;
    EXPECT_EQ(f.action, 3);
    EXPECT_EQ(f.float_cursor, 8);
    EXPECT_EQ(f.byte_cursor, 3);
    EXPECT_EQ(f.target, 2); // the rest is action 0's
    EXPECT_EQ(f.op_byte, 0x81);
    EXPECT_EQ(f.fparam[0], 0.01f);
    EXPECT_EQ(f.out_length, 440);
    EXPECT_EQ(f.sample_index, 439);
    EXPECT_EQ(f.synth.delay_pos, 440);
    EXPECT_EQ(f.out, slot_contents(r.slots, 2).back());

    // With no render action, the decoding's own record.
    TestProgram deletes;
    // With no rendering action, the frame is the decoder's. Target 0 and the 0.5 s come from the
    // last decoded action, and sample_index keeps the 77 set before the run.
    deletes.action(0x1f, 2, {}, {});
    sine_into(deletes, 0, 0.5f);
    TestRun d;
    d.frame->sample_index = 77;
    d.run(deletes);
    EXPECT_EQ(d.frame->action, 2);
    EXPECT_EQ(d.frame->target, 0);
    EXPECT_EQ(d.frame->fparam[0], 0.5f);
    EXPECT_EQ(d.frame->sample_index, 77);
    EXPECT_EQ(d.slots.length[2], 0);
}

// The invert reads the target's earlier samples through input. After three samples, input holds
// the last one, 0.125, at index 2.
TEST(SampleLoop, InputFlagReadsTheTargetsPreviousContent) {
    TestRun r;
    slot_fill(r.slots, 8, {0.5, -0.25, 0.125});
    TestProgram p;
    p.action(0x5a, 8, {}, {}); // invert: input flag, target rule
    r.run(p);
    EXPECT_EQ(r.frame->input, 0.125);
    EXPECT_EQ(r.frame->sample_index, 2);
}

// The flat curve outputs 0.5 at every sample, so the phase is the only thing that moves. 1378 ×
// 880 / 44100 is about 27.497, and phase[0] keeps just the fractional part.
TEST(SampleLoop, PitchFlagAdvancesPhaseZeroAtTheNote) {
    TestRun r;
    TestProgram p;
    // Op 0x8a on a flat curve; after its loop phase 0 has taken 1378 steps of note 69 (880 Hz).
    p.action(0x8a, 2, {0.03125f, 1, 0}, {69, 2}, {{0, 0.5f}, {1, 0.5f}});
    r.run(p);
    ASSERT_EQ(r.slots.length[2], 1378);
    EXPECT_NEAR(r.frame->synth.phase[0], std::fmod(1378 * 880.0 / 44100.0, 1.0), 1e-10);
    for (double v : slot_contents(r.slots, 2))
        EXPECT_EQ(v, 0.5);
}

// Op byte 0x01 decodes 4 floats and 1 byte and takes 88 samples by the seconds rule. With no
// operation, every sample repeats the tone's last value, which must be nonzero for the check to
// mean anything.
TEST(SampleLoop, OpBytesWithoutAnOperationRepeatThePreviousOutput) {
    TestRun r;
    TestProgram p;
    p.action(0x81, 2, {0.001f, 0.5f, 0.5f, 1}, {60});
    p.action(0x01, 3, {0.002f, 0, 0, 0}, {0}); // op index 1's counts and rule, no operation
    r.run(p);
    std::vector<double> tone = slot_contents(r.slots, 2);
    ASSERT_EQ(r.slots.length[3], 88);
    EXPECT_NE(tone.back(), 0.0);
    for (double v : slot_contents(r.slots, 3))
        EXPECT_EQ(v, tone.back());
}

// The delay position is not reset between actions. After 110250 + 1378 samples, it stands at their
// sum modulo DELAY_LINE_LENGTH.
TEST(SampleLoop, DelayPositionRunsOnAcrossActionsAndWraps) {
    TestRun r;
    TestProgram p;
    p.action(0x81, 2, {2.5f, 0.5f, 0.5f, 1}, {60}); // 110250 samples
    p.action(0x81, 3, {0.03125f, 0.5f, 0.5f, 1}, {60});
    r.run(p);
    ASSERT_EQ(r.slots.length[3], 1378);
    EXPECT_EQ(r.frame->synth.delay_pos, (110250 + 1378) % DELAY_LINE_LENGTH);
}

// Slot 2 held 5000 samples of 3.0. The sine replaces them all, leaving 44 samples no larger than 1
// and none of the old tail.
TEST(SampleLoop, ScratchSlotEndsEmptyAndTargetsAreReplacedWhole) {
    TestRun r;
    slot_fill(r.slots, 2, std::vector<double>(5000, 3.0));
    TestProgram p;
    sine_into(p, 2, 0.001f);
    r.run(p);
    EXPECT_EQ(r.slots.length[0], 0);
    EXPECT_EQ(r.slots.samples[0], nullptr);
    ASSERT_EQ(r.slots.length[2], 44);
    for (double v : slot_contents(r.slots, 2))
        EXPECT_LE(std::fabs(v), 1.0);
}

TEST(SampleLoop, EveryActionStartsWithClearDelayLines) {
    // Two programs whose first delay-network action differs (silence or a loud tone) give the
    // same second action: the lines the first wrote are cleared in between.
    auto second_result = [](double level) {
        // Only slot 2's level differs between the two programs; slot 3 holds the same tone in
        // both.
        TestRun r;
        slot_fill(r.slots, 2, std::vector<double>(3000, level));
        std::vector<double> tone(3000);
        for (size_t n = 0; n < tone.size(); n++)
            tone[n] = std::sin(0.05 * n);
        slot_fill(r.slots, 3, tone);
        TestProgram p;
        p.action(0x5e, 2, {0.9f, 0.6f, 0.1f, 0.4f, 300, 1}, {1});
        p.action(0x5e, 3, {0.9f, 0.6f, 0.1f, 0.4f, 300, 1}, {1});
        r.run(p);
        return slot_contents(r.slots, 3);
    };
    std::vector<double> after_silence = second_result(0.0);
    std::vector<double> after_tone = second_result(0.9);
    EXPECT_EQ(after_silence, after_tone);
}

TEST(SampleLoop, TheDelayLinesEndWithTheRun) {
    // The lines' memory is the run's own: the record it leaves points to none of it.
    TestRun r;
    slot_fill(r.slots, 2, std::vector<double>(100, 0.5));
    TestProgram p;
    p.action(0x5e, 2, {0.9f, 0.6f, 0.1f, 0.4f, 30, 1}, {1});
    r.run(p);
    ASSERT_EQ(r.slots.length[2], 100);
    // Every line pointer left in the frame is checked, not just the ones the network used.
    for (double* line : r.frame->synth.delay_lines)
        EXPECT_EQ(line, nullptr);
}

TEST(SampleLoop, EveryRunRendersTheSameBits) {
    // The delay network reads at fractional positions behind the write position, so its bits
    // depend on where that position stands: every run starts it at 0, wherever the record it
    // is given left it.
    auto render = [](int32_t position_before) {
        TestRun r;
        // A stale position from an earlier run is planted to show the run ignores it.
        r.frame->synth.delay_pos = position_before;
        std::vector<double> tone(5000);
        for (size_t n = 0; n < tone.size(); n++)
            tone[n] = std::sin(0.05 * n);
        slot_fill(r.slots, 3, tone);
        TestProgram p;
        p.action(0x5e, 3, {0.9538f, 0.831f, 0.0819f, 0.028f, 99.03f, 0.7f}, {1});
        r.run(p);
        return slot_contents(r.slots, 3);
    };
    EXPECT_EQ(render(12345), render(0));
}

// The gain is 1 over the largest magnitude: a peak of 0.25 gives 4, and a peak of 2.5 gives 0.4.
// An all-zero slot, -0.0 included, gives 0 rather than a division by zero.
TEST(ActionSteps, PeakPrePassGivesTheNormalizingGain) {
    struct Case {
        std::vector<double> samples;
        double gain;
    } cases[] = {{{0.1, -0.25, 0.2}, 4.0}, {{2.5, -1.0}, 0.4}, {{0.0, -0.0, 0.0}, 0.0}};
    for (const Case& c : cases) {
        TestRun r;
        slot_fill(r.slots, 4, c.samples);
        // The gain of 9 is planted so that a result equal to the expected gain shows the step
        // cleared it first.
        r.frame->normalizer.gain = 9.0; // the action clears it first
        TestProgram p;
        p.action(0x5c, 4, {}, {});
        r.run(p);
        EXPECT_EQ(r.frame->normalizer.gain, c.gain);
    }
}

// Only the activity flags and the countdown are reset; per-voice values such as rate survive the
// step.
TEST(ActionSteps, GranularResamplerStartsWithItsVoicesIdle) {
    TestRun r;
    slot_fill(r.slots, 4, std::vector<double>(10, 0.0));
    std::fill(std::begin(r.frame->grain_active), std::end(r.frame->grain_active), 1);
    r.frame->grain_countdown = 1000000;
    r.frame->grain_rate[2] = 1.5; // voice values other than the flags are kept
    step_reset_grains(*r.frame);
    for (uint8_t active : r.frame->grain_active)
        EXPECT_EQ(active, 0);
    EXPECT_EQ(r.frame->grain_countdown, 0);
    EXPECT_EQ(r.frame->grain_rate[2], 1.5);
}

TEST(ActionSteps, DelayNetworkValuesGoToTheirLinesAtTheCurrentPosition) {
    std::vector<double> memory(DELAY_LINE_COUNT * DELAY_LINE_LENGTH);
    auto frame = std::make_unique<ActionFrame>();
    for (int k = 0; k < DELAY_LINE_COUNT; k++) {
        frame->synth.delay_lines[k] = memory.data() + k * DELAY_LINE_LENGTH;
    }
    frame->synth.delay_pos = 777;
    frame->input = 0.5;
    for (int i = 0; i < RING_VALUES; i++)
        frame->ring_value[i] = i + 1;
    step_store_ring_values(*frame);
    struct Case {
        int line;
        double value;
    } cases[] = {{8, 0.5}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {7, 5}, {0, 0}, {5, 0}, {6, 0}};
    for (auto c : cases)
        EXPECT_EQ(frame->synth.delay_lines[c.line][777], c.value) << c.line;
}

// A sine uses none of this state, yet after it the resonator, the compressor's detector and the
// normalizer's gain are all zero. So values left by an earlier action cannot reach the next one.
TEST(ActionSteps, WhatOperationsCarryFromSampleToSampleIsClearedPerAction) {
    TestRun r;
    r.frame->resonator = {5.0, 6.0, 7.0};
    r.frame->band_compressor.detector = 8.0;
    r.frame->normalizer.gain = 9.0;
    TestProgram p;
    sine_into(p, 2, 0.001f);
    r.run(p);
    EXPECT_EQ(r.frame->resonator.position, 0.0);
    EXPECT_EQ(r.frame->resonator.velocity, 0.0);
    EXPECT_EQ(r.frame->resonator.last_input, 0.0);
    EXPECT_EQ(r.frame->band_compressor.detector, 0.0);
    EXPECT_EQ(r.frame->normalizer.gain, 0.0);
}

// For each row, masking its op byte with OP_INDEX_MASK gives its own position. Describing that
// byte returns the row's own operation.
TEST(OpTable, EveryRowSitsAtItsOpIndex) {
    for (int index = 0; index < OP_COUNT; index++) {
        EXPECT_EQ(OP_TABLE[index].op_byte & OP_INDEX_MASK, index);
        EXPECT_EQ(op_describe(OP_TABLE[index].op_byte).operation, OP_TABLE[index].operation);
    }
    // An op byte outside the table keeps its op index's counts and no operation.
    OpDescription stranger = op_describe(0x41);
    EXPECT_EQ(stranger.float_count, 4);
    EXPECT_EQ(stranger.operation, nullptr);
    EXPECT_EQ(stranger.extra, EXTRA_NONE);
}

} // namespace
