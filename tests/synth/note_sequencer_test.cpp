// The note sequencer (op 0x07): volume ramps across rows, note pitch as playback rate, channel
// stops, summing without clipping and rows that no sample falls into.
#include "action_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace {

// Speed 1 at this tempo gives exactly 10 samples per row; 20 times it gives 0.5.
constexpr int32_t TEMPO_10_SAMPLES_PER_ROW = 11025;
constexpr int32_t TEMPO_HALF_SAMPLE_PER_ROW = 220500;

struct SequencerCell {
    int note, slot, volume;
};
using SequencerCells = std::map<std::pair<int, int>, SequencerCell>; // (row, channel) -> cell

// An op 0x07 action into slot 9 reading the given cells.
ActionSpec sequence(int channels, int rows, const SequencerCells& cells,
                    int32_t tempo = TEMPO_10_SAMPLES_PER_ROW) {
    ActionSpec action{0x07, 9, {}, {uint8_t(channels), uint8_t(rows), 1}, {tempo}};
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < channels; c++) {
            auto found = cells.find({r, c});
            SequencerCell cell = found == cells.end() ? SequencerCell{0, 0, 0} : found->second;
            for (int byte : {cell.note, cell.slot, cell.volume, 0, 0})
                action.bytes.push_back(static_cast<uint8_t>(byte));
        }
    }
    return action;
}

struct RampCase {
    std::string name;
    SequencerCells cells;
    std::vector<std::pair<double, double>> row_volumes; // start and end volume of rows 0, 1, 2
    bool active_at_end;
};

TEST(NoteSequencer, VolumesRampAcrossEachRowTowardsTheNextRowsCell) {
    const std::vector<RampCase> cases = {
        {"a new note in the next row fades the current one out",
         {{{0, 0}, {48, 1, 0}}, {{1, 0}, {48, 1, 0}}},
         {{1.0, 0.0}, {1.0, 1.0}, {1.0, 1.0}},
         true},
        {"volume byte 1 silences the note from its row on; the row before ramps down",
         {{{0, 0}, {48, 1, 0}}, {{1, 0}, {0, 0, 1}}},
         {{1.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}},
         true},
        {"a note with slot 0 fades the row before and stops the channel",
         {{{0, 0}, {48, 1, 0}}, {{1, 0}, {48, 0, 0}}},
         {{1.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}},
         false},
        {"volume byte v is (v - 1) / 99: 100 is full volume",
         {{{0, 0}, {48, 1, 100}}, {{1, 0}, {0, 0, 51}}},
         {{1.0, 50 / 99.0}, {50 / 99.0, 50 / 99.0}, {50 / 99.0, 50 / 99.0}},
         true},
        {"a volume-only cell ramps towards its volume from the row before",
         {{{0, 0}, {48, 1, 34}}, {{2, 0}, {0, 0, 100}}},
         {{33 / 99.0, 33 / 99.0}, {33 / 99.0, 1.0}, {1.0, 1.0}},
         true},
        {"an empty row keeps the channel silent until a note starts",
         {{{1, 0}, {48, 1, 0}}},
         {{0.0, 0.0}, {1.0, 1.0}, {1.0, 1.0}},
         true},
    };
    for (const RampCase& c : cases) {
        SCOPED_TRACE(c.name);
        ActionRun run;
        run.fill(1, std::vector<double>(100, 1.0));
        std::vector<double> out = run.run_one(sequence(1, 3, c.cells));
        ASSERT_EQ(out.size(), 30u);
        for (int n = 0; n < 30; n++) {
            int row = n / 10;
            double f = n / 10.0 - row;
            auto [from, to] = c.row_volumes[row];
            EXPECT_DOUBLE_EQ(out[n], (1 - f) * from + f * to) << "sample " << n;
        }
        EXPECT_EQ(run.frame->chan_active[0] != 0, c.active_at_end);
    }
}

TEST(NoteSequencer, NotePlaysTheSourceAtTwoToTheSemitonesOverTwelve) {
    const std::vector<std::pair<int, double>> cases = {
        {48, 1.0}, {60, 2.0}, {36, 0.5}, {49, std::pow(2.0, 1.0 / 12)}, {45, std::pow(2.0, -0.25)}};
    for (auto [note, rate] : cases) {
        SCOPED_TRACE("note " + std::to_string(note));
        ActionRun run;
        std::vector<double> ramp(100);
        for (int i = 0; i < 100; i++)
            ramp[i] = i;
        run.fill(1, ramp);
        // One row, so the volume stays 1.0; the ramp's value is the read position.
        std::vector<double> out = run.run_one(sequence(1, 1, {{{0, 0}, {note, 1, 0}}}));
        ASSERT_EQ(out.size(), 10u);
        for (int n = 0; n < 10; n++)
            EXPECT_NEAR(out[n], n * rate, 1e-12) << "sample " << n;
    }
}

TEST(NoteSequencer, NotesDoNotLoopAndANewNoteRestartsAtTheSourcesStart) {
    ActionRun run;
    run.fill(1, {1, 2, 3, 4, 5});
    std::vector<double> out =
        run.run_one(sequence(1, 3, {{{0, 0}, {48, 1, 0}}, {{2, 0}, {48, 1, 0}}}));
    // Row 1 ramps towards the new note of row 2 but has run past the source's end.
    const std::vector<double> expected = {1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0, 0, 0};
    ASSERT_EQ(out.size(), expected.size());
    for (size_t n = 0; n < out.size(); n++)
        EXPECT_DOUBLE_EQ(out[n], expected[n]) << "sample " << n;
}

TEST(NoteSequencer, ChannelsAreSummedWithoutClipping) {
    ActionRun run;
    run.fill(1, std::vector<double>(100, 0.8));
    run.fill(2, std::vector<double>(100, 0.7));
    std::vector<double> out =
        run.run_one(sequence(3, 1, {{{0, 0}, {48, 1, 0}}, {{0, 2}, {60, 2, 0}}}));
    for (double v : out)
        EXPECT_DOUBLE_EQ(v, 0.8 + 0.7);
}

TEST(NoteSequencer, RowsThatNoSampleFallsIntoAreSkipped) {
    // Half a sample per row: samples 0 and 1 fall into rows 0 and 2, so row 1 never starts.
    const std::vector<std::pair<int, std::vector<double>>> cases = {
        {0, {1.0, 1.0}}, {1, {0.0, 0.0}}, {2, {0.0, 1.0}}};
    for (const auto& [row, expected] : cases) {
        SCOPED_TRACE("note in row " + std::to_string(row));
        ActionRun run;
        run.fill(1, std::vector<double>(100, 1.0));
        std::vector<double> out =
            run.run_one(sequence(1, 4, {{{row, 0}, {48, 1, 0}}}, TEMPO_HALF_SAMPLE_PER_ROW));
        EXPECT_EQ(out, expected);
    }
}

TEST(NoteSequencer, UnknownOrEmptySourcesPlaySilenceWithoutReadingOutside) {
    // Slot 25 does not exist, slot 3 is empty and -1 is out of range; none may be read.
    for (int source : {25, 3, -1}) {
        SCOPED_TRACE("source " + std::to_string(source));
        ActionRun run;
        std::vector<double> out = run.run_one(sequence(1, 1, {{{0, 0}, {48, source, 0}}}));
        EXPECT_EQ(out, std::vector<double>(10, 0.0));
    }
}

} // namespace
