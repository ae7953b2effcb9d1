// Per-sample operation of the note sequencer (op 0x07): channels that play rendered slots at note
// pitches, with volumes ramped linearly across each row.
#include "synth/generators/note_sequencer.h"

#include "numeric/math_functions.h"
#include "synth/action_frame.h"
#include "synth/generators/oscillators.h"
#include "synth/generators/synth_state.h"

#include <algorithm>
#include <cmath>

namespace {

// The double nearest 1/99: volume byte 1 is silence, 100 is full volume.
constexpr double VOLUME_STEP = 0.010101010101010102;
constexpr double ONE_TWELFTH = 0.08333333333333333;

struct NoteCell {
    int note;   // 0 = no new note
    int slot;   // source of a new note; 0 stops the channel
    int volume; // 0 = no change
};

// The cell of one row and channel; cells beyond the note area read as empty.
NoteCell note_cell(const ActionFrame& frame, int row, int channel, int channels) {
    long start = (static_cast<long>(row) * channels + channel) * NOTE_CELL_BYTES;
    if (start < 0 || start + NOTE_CELL_BYTES > NOTE_DATA_BYTES) return {0, 0, 0};
    const int8_t* cell = frame.note_data + start;
    return {cell[0], cell[1], cell[2]};
}

double note_volume(int volume) {
    return (volume - 1) * VOLUME_STEP;
}

// Applies row `frame.row`'s cells, and sets each channel's ramp target from the next row's.
void start_row(ActionFrame& frame, int channels) {
    for (int c = 0; c < channels; c++) {
        NoteCell cell = note_cell(frame, frame.row, c, channels);
        NoteCell next = note_cell(frame, frame.row + 1, c, channels);
        if (cell.note != 0) {
            frame.chan_note[c] = cell.note;
            // Note 48 plays the source at its own rate; notes do not loop.
            frame.chan_rate[c] = math_pow(2.0, (frame.chan_note[c] - 48.0) * ONE_TWELFTH);
            frame.synth.phase[c] = 0.0;
            frame.chan_active[c] = 1;
            frame.chan_slot[c] = cell.slot;
            if (cell.slot == 0) frame.chan_active[c] = 0;
            frame.chan_vol[c] = cell.volume == 0 ? 1.0 : note_volume(cell.volume);
        } else if (cell.volume != 0) {
            frame.chan_vol[c] = note_volume(cell.volume); // the note plays on at the new volume
        }
        // A new note in the next row fades this one out across the row.
        if (next.note != 0)
            frame.chan_vol_next[c] = 0.0;
        else if (next.volume != 0)
            frame.chan_vol_next[c] = note_volume(next.volume);
        else
            frame.chan_vol_next[c] = frame.chan_vol[c];
    }
}

} // namespace

void sequencer_play(ActionFrame& frame) {
    // The channel state has room for 16 channels; a wider sequence plays its first 16.
    int channels = std::clamp(frame.bparam[0], 0, SEQUENCER_CHANNELS);
    frame.out = 0.0;
    double position = frame.sample_index / frame.samples_per_row;
    // A row is applied on its first sample only; rows no sample falls into are skipped.
    if (std::floor(position) != frame.row) {
        frame.row = static_cast<int>(std::floor(position));
        start_row(frame, channels);
    }
    double f = position - frame.row; // the part of the row that has passed
    for (int c = 0; c < channels; c++) {
        if (!frame.chan_active[c]) continue;
        int slot = frame.chan_slot[c];
        double s = synth_table_read_bounded(slot_samples(frame.slots, slot),
                                            slot_length(frame.slots, slot), frame.synth.phase[c]);
        synth_phase_add(frame.synth, c, frame.chan_rate[c]);
        frame.out += s * ((1 - f) * frame.chan_vol[c] + f * frame.chan_vol_next[c]);
    }
}

SlotSet sequencer_sources(const ActionFrame& frame) {
    int channels = std::clamp(frame.bparam[0], 0, SEQUENCER_CHANNELS);
    SlotSet sources = 0;
    for (int row = 0; channels > 0 && row * channels * NOTE_CELL_BYTES < NOTE_DATA_BYTES; row++) {
        for (int c = 0; c < channels; c++) {
            NoteCell cell = note_cell(frame, row, c, channels);
            // Slot 0 stops the channel, and numbers outside the table play silence.
            if (cell.note != 0 && cell.slot > 0 && cell.slot < SLOT_COUNT)
                sources |= SlotSet{1} << cell.slot;
        }
    }
    return sources;
}
