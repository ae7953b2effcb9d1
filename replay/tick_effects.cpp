// Tick effects: slides, portamento, vibrato, tremolo, arpeggio, tremor, retriggers, note cut
// and note delay on the ticks after a row's row tick.
#include "replay/tick_effects.h"

#include <algorithm>

#include "replay/effect_table.h"
#include "replay/envelopes.h"
#include "replay/song_position.h"
#include "replay/volume_column.h"

namespace {

void tick_channel(Replay& replay, Channel& channel, const Cell& cell) {
    ChannelSelection selected = channel_select(*replay.song, channel);
    EffectContext context{replay, channel, cell, selected, *selected.instrument, *selected.sample};
    // The deltas and flags start from zero on each tick, so they hold only what this tick's volume
    // column and effect add.
    channel.volume_delta = 0;
    channel.period_delta = 0;
    channel.update_flags = 0;
    // Envelopes step before the volume column and effect run, and the auto-vibrato and voice
    // update come last so that the voice gets every change made on this tick.
    channel_step_envelopes(channel, *selected.instrument);
    channel_volume_column_tick(channel, cell.volume);

    const EffectActions* effect = effect_actions(cell.effect);
    if (effect && effect->tick) effect->tick(context);

    channel_auto_vibrato(channel, *selected.instrument);
    channel_update_voice(replay, channel, selected.sample);
}

} // namespace

void replay_tick_effects(Replay& replay) {
    // Without a current row nothing runs, not even the envelopes, and at most MAX_CHANNELS
    // channels are ticked.
    const Cell* cells = replay_row_cells(replay);
    if (!cells) return;
    int channels = std::min<int>(replay.song->channel_count, MAX_CHANNELS);
    for (int c = 0; c < channels; c++)
        tick_channel(replay, replay.channels[c], cells[c]);
}
