// Row processing: note, instrument, volume column, key-off and the row-tick effect of each cell.
#include "replay/row_processing.h"

#include <algorithm>

#include "replay/effect_table.h"
#include "replay/envelopes.h"
#include "replay/song_position.h"
#include "replay/volume_column.h"

namespace {


// Notes 1..96; key-off and the values no valid file holds start nothing.
bool cell_has_note(const Cell& cell) {
    return cell.note >= 1 && cell.note <= SAMPLE_MAP_NOTES;
}

void start_note(const Replay& replay, Channel& channel, const Cell& cell,
                const ChannelSelection& selected, bool porta) {
    channel.real_note = static_cast<uint8_t>(cell.note + selected.sample->relative_note - 1);
    channel.note_period =
        note_period(*replay.song, channel.real_note, replay_finetune(replay, selected));
    if (!porta) channel.period = channel.note_period;
    channel.update_flags = UPDATE_TRIGGER;
}

// Steps the instrument: a key-off without a volume envelope silences the note.
void step_instrument(Channel& channel, const Instrument& instrument) {
    if (!(instrument.volume_envelope_flags & ENVELOPE_ON) && channel.released)
        channel.volume_env.value = 0;
    channel_step_envelopes(channel, instrument);
}

void process_channel(Replay& replay, Channel& channel, const Cell& cell, bool& jump_seen) {
    // Under tone portamento the cell's note is a target: the note and instrument it names do
    // not change what the channel plays.
    bool porta = cell.effect == EFFECT_TONE_PORTA || cell.effect == EFFECT_TONE_PORTA_VOLUME_SLIDE;
    if (cell.instrument != 0 && !porta) channel.instrument_index = cell.instrument - 1;
    if (cell_has_note(cell) && !porta) channel.note_index = cell.note - 1;
    ChannelSelection selected = channel_select(*replay.song, channel);
    RowContext row{{replay, channel, cell, selected, *selected.instrument, *selected.sample},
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
    if (cell_has_note(cell)) start_note(replay, channel, cell, selected, porta);
    channel.period_delta = 0;
    channel.update_flags |= UPDATE_FREQUENCY | UPDATE_VOLUME;
    if (cell.instrument != 0) channel_reset_instrument(channel, *selected.sample);
    if (cell.volume != 0) channel_volume_column(channel, cell.volume);
    if (cell.note == NOTE_KEY_OFF || cell.effect == EFFECT_KEY_OFF) channel.released = 1;
    step_instrument(channel, *selected.instrument);

    const EffectActions* effect = effect_actions(cell.effect);
    if (effect && effect->row) effect->row(row);

    channel_auto_vibrato(channel, *selected.instrument);
    channel_update_voice(replay, channel, selected.sample);
}

} // namespace

void replay_process_row(Replay& replay) {
    replay.next_order = -1;
    replay.next_row = -1;
    bool jump_seen = false;
    const Cell* cells = replay_row_cells(replay);
    if (!cells) return;
    int channels = std::min<int>(replay.song->channel_count, MAX_CHANNELS);
    for (int c = 0; c < channels; c++)
        process_channel(replay, replay.channels[c], cells[c], jump_seen);
}
