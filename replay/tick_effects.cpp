// Tick effects: slides, portamento, vibrato, tremolo, arpeggio, tremor, retriggers, note cut
// and note delay on the ticks after a row's row tick.
#include "replay/tick_effects.h"

#include <algorithm>

#include "replay/effects.h"
#include "replay/envelopes.h"
#include "replay/song_position.h"
#include "replay/volume_column.h"

namespace {

constexpr TickAction TICK_ACTIONS[EFFECT_COUNT] = {
    tick_arpeggio,                // 0
    tick_porta_up,                // 1
    tick_porta_down,              // 2
    tick_tone_porta,              // 3
    tick_vibrato,                 // 4
    tick_tone_porta_volume_slide, // 5
    tick_vibrato_volume_slide,    // 6
    tick_tremolo,                 // 7
    nullptr,                      // 8
    nullptr,                      // 9
    tick_volume_slide,            // 10 A
    nullptr,                      // 11 B
    nullptr,                      // 12 C
    nullptr,                      // 13 D
    tick_extended,                // 14 E
    nullptr,                      // 15 F
    nullptr,                      // 16 G
    tick_global_volume_slide,     // 17 H
    nullptr,                      // 18 I
    nullptr,                      // 19 J
    nullptr,                      // 20 K
    nullptr,                      // 21 L
    nullptr,                      // 22 M
    nullptr,                      // 23 N
    nullptr,                      // 24 O
    tick_panning_slide,           // 25 P
    nullptr,                      // 26 Q
    tick_multi_retrig,            // 27 R
    nullptr,                      // 28 S
    tick_tremor,                  // 29 T
    nullptr,                      // 30 U
    nullptr,                      // 31 V
    nullptr,                      // 32 W
    nullptr,                      // 33 X
    nullptr,                      // 34 Y
    nullptr,                      // 35 Z
};

void tick_channel(Song& song, Channel& channel, const Cell& cell) {
    ChannelSelection selected = channel_select(song, channel);
    EffectContext context{song, channel, cell, *selected.instrument, *selected.sample};
    channel.volume_delta = 0;
    channel.period_delta = 0;
    channel.update_flags = 0;
    channel_step_envelopes(channel, *selected.instrument);
    channel_volume_column_tick(channel, cell.volume);

    if (cell.effect < EFFECT_COUNT && TICK_ACTIONS[cell.effect]) TICK_ACTIONS[cell.effect](context);

    channel_auto_vibrato(channel, *selected.instrument);
    channel_update_voice(channel, selected.sample, song);
}

} // namespace

void replay_tick_effects(Song& song) {
    const Cell* cells = song_row_cells(song);
    if (!cells) return;
    int channels = std::min<int>(song.channel_count, MAX_CHANNELS);
    for (int c = 0; c < channels; c++)
        tick_channel(song, replay_channel(c), cells[c]);
}
