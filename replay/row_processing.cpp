// Row processing: note, instrument, volume column, key-off and the row-tick effect of each cell.
#include "replay/row_processing.h"

#include <algorithm>

#include "replay/effects.h"
#include "replay/envelopes.h"
#include "replay/song_position.h"
#include "replay/volume_column.h"

namespace {

constexpr uint8_t EFFECT_TONE_PORTA = 3;
constexpr uint8_t EFFECT_TONE_PORTA_VOLUME_SLIDE = 5;
constexpr uint8_t EFFECT_TREMOLO = 7;
constexpr uint8_t EFFECT_KEY_OFF = 20;

constexpr RowAction ROW_ACTIONS[EFFECT_COUNT] = {
    nullptr,                     // 0 arpeggio acts on the later ticks
    row_porta_up,                // 1
    row_porta_down,              // 2
    row_tone_porta,              // 3
    row_vibrato,                 // 4
    row_tone_porta_volume_slide, // 5
    row_vibrato_volume_slide,    // 6
    row_tremolo,                 // 7
    row_set_panning,             // 8
    row_sample_offset,           // 9
    row_volume_slide,            // 10 A
    row_position_jump,           // 11 B
    row_set_volume,              // 12 C
    row_pattern_break,           // 13 D
    row_extended,                // 14 E
    row_set_speed,               // 15 F
    row_set_global_volume,       // 16 G
    row_global_volume_slide,     // 17 H
    nullptr,                     // 18 I
    nullptr,                     // 19 J
    nullptr,                     // 20 K: key-off acts with the note
    row_set_envelope_position,   // 21 L
    nullptr,                     // 22 M
    nullptr,                     // 23 N
    nullptr,                     // 24 O
    row_panning_slide,           // 25 P
    nullptr,                     // 26 Q
    row_multi_retrig,            // 27 R
    nullptr,                     // 28 S
    row_tremor,                  // 29 T
    nullptr,                     // 30 U
    nullptr,                     // 31 V
    nullptr,                     // 32 W
    row_extra_fine_porta,        // 33 X
    nullptr,                     // 34 Y
    nullptr,                     // 35 Z
};

// Notes 1..96; key-off and the values no valid file holds start nothing.
bool cell_has_note(const Cell& cell) {
    return cell.note >= 1 && cell.note <= SAMPLE_MAP_NOTES;
}

void start_note(const Song& song, Channel& channel, const Cell& cell, const Sample& sample,
                bool porta) {
    channel.real_note = static_cast<uint8_t>(cell.note + sample.relative_note - 1);
    channel.note_period = note_period(song, channel.real_note, sample.finetune);
    if (!porta) channel.period = channel.note_period;
    channel.update_flags = UPDATE_TRIGGER;
}

// Steps the instrument: a key-off without a volume envelope silences the note.
void step_instrument(Channel& channel, const Instrument& instrument) {
    if (!(instrument.volume_envelope_flags & ENVELOPE_ON) && channel.released)
        channel.venv_value = 0;
    channel_step_envelopes(channel, instrument);
}

void process_channel(Song& song, Channel& channel, const Cell& cell, bool& jump_seen) {
    // Under tone portamento the cell's note is a target: the note and instrument it names do
    // not change what the channel plays.
    bool porta = cell.effect == EFFECT_TONE_PORTA || cell.effect == EFFECT_TONE_PORTA_VOLUME_SLIDE;
    if (cell.instrument != 0 && !porta) channel.instrument_index = cell.instrument - 1;
    if (cell_has_note(cell) && !porta) channel.note_index = cell.note - 1;
    ChannelSelection selected = channel_select(song, channel);
    RowContext row{{song, channel, cell, *selected.instrument, *selected.sample},
                   channel.period,
                   channel.volume,
                   channel.panning,
                   jump_seen};

    // The volume that the last tremolo reached stays.
    if (channel.last_effect == EFFECT_TREMOLO && cell.effect != EFFECT_TREMOLO)
        channel.volume += channel.volume_delta;
    channel.volume_delta = 0;
    channel.update_flags = 0;
    channel.last_effect = cell.effect;
    if (cell_has_note(cell)) start_note(song, channel, cell, *selected.sample, porta);
    channel.period_delta = 0;
    channel.update_flags |= UPDATE_FREQUENCY | UPDATE_VOLUME;
    if (cell.instrument != 0) channel_reset_instrument(channel, *selected.sample);
    if (cell.volume != 0) channel_volume_column(channel, cell.volume);
    if (cell.note == NOTE_KEY_OFF || cell.effect == EFFECT_KEY_OFF) channel.released = 1;
    step_instrument(channel, *selected.instrument);

    if (cell.effect < EFFECT_COUNT && ROW_ACTIONS[cell.effect]) ROW_ACTIONS[cell.effect](row);

    channel_auto_vibrato(channel, *selected.instrument);
    channel_update_voice(channel, selected.sample, song);
}

} // namespace

void replay_process_row(Song& song) {
    song.next_order = -1;
    song.next_row = -1;
    bool jump_seen = false;
    const Cell* cells = song_row_cells(song);
    if (!cells) return;
    int channels = std::min<int>(song.channel_count, MAX_CHANNELS);
    for (int c = 0; c < channels; c++)
        process_channel(song, replay_channel(c), cells[c], jump_seen);
}
