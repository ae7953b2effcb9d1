// Volume effects: slides, set volume, tremolo, tremor, global volume, envelope position, cut.
#include <algorithm>

#include "replay/effects.h"
#include "replay/envelopes.h"
#include "replay/modulation.h"

// Shared by the A, 5 and 6 effects through the remembered volume_slide. Volume 60 with A50 gives
// 64 after one tick, and volume 3 with A05 gives 0.
void channel_volume_slide(Channel& channel) {
    channel.volume = nibble_slide(channel.volume, channel.volume_slide, 64);
    channel.update_flags |= UPDATE_VOLUME;
}

// The row tick only stores the parameter; the volume moves on the later ticks.
void row_volume_slide(RowContext& row) {
    remember(row.effect.channel.volume_slide, row.effect.cell.param);
}

void tick_volume_slide(EffectContext& context) {
    channel_volume_slide(context.channel);
}

// Set volume is not clamped: C50 plays at 80.
void row_set_volume(RowContext& row) {
    row.effect.channel.volume = row.effect.cell.param;
    row.effect.channel.update_flags |= UPDATE_VOLUME;
}

// Speed and depth are remembered separately, so 704 keeps the earlier speed and changes only the
// depth.
void row_tremolo(RowContext& row) {
    remember(row.effect.channel.tremolo_speed, param_x(row.effect.cell));
    remember(row.effect.channel.tremolo_depth, param_y(row.effect.cell));
}

void tick_tremolo(EffectContext& context) {
    channel_tremolo(context.channel);
}

// The lengths are stored one higher: T12 means 2 ticks on and 3 off. T00 keeps both lengths, and
// the row tick already advances the tremor.
void row_tremor(RowContext& row) {
    Channel& channel = row.effect.channel;
    const Cell& cell = row.effect.cell;
    if (cell.param != 0) {
        channel.tremor_on = static_cast<uint8_t>(param_x(cell) + 1);
        channel.tremor_off = static_cast<uint8_t>(param_y(cell) + 1);
    }
    channel_tremor(channel);
}

void tick_tremor(EffectContext& context) {
    channel_tremor(context.channel);
}

// Values above 64 become 64. Only this channel is flagged, and the others hear the change at their
// next volume update.
void row_set_global_volume(RowContext& row) {
    row.effect.replay.global_volume = std::min<int>(row.effect.cell.param, 64);
    row.effect.channel.update_flags |= UPDATE_VOLUME;
}

void row_global_volume_slide(RowContext& row) {
    remember(row.effect.replay.global_volume_slide, row.effect.cell.param);
}

// No channel flag: each voice hears the new global volume at its channel's next volume update.
void tick_global_volume_slide(EffectContext& context) {
    Replay& replay = context.replay;
    replay.global_volume = nibble_slide(replay.global_volume, replay.global_volume_slide, 64);
}

void row_set_envelope_position(RowContext& row) {
    channel_set_envelope_position(row.effect.channel, row.effect.instrument, row.effect.cell.param);
}

// Up and down share one memory, so EA3 followed by EB0 lowers the volume by 3.
void row_fine_volume_up(RowContext& row) {
    Channel& channel = row.effect.channel;
    remember(channel.fine_volume_slide, param_y(row.effect.cell));
    channel.volume = std::min(channel.volume + channel.fine_volume_slide, 64);
    channel.update_flags |= UPDATE_VOLUME;
}

void row_fine_volume_down(RowContext& row) {
    Channel& channel = row.effect.channel;
    remember(channel.fine_volume_slide, param_y(row.effect.cell));
    channel.volume = std::max(channel.volume - channel.fine_volume_slide, 0);
    channel.update_flags |= UPDATE_VOLUME;
}

// The tremolo waveform goes in the high nibble of wave_control, and vibrato keeps the low nibble.
void row_tremolo_waveform(RowContext& row) {
    Channel& channel = row.effect.channel;
    channel.wave_control =
        static_cast<uint8_t>((channel.wave_control & 0x0F) | (param_y(row.effect.cell) << 4));
}

// Runs only on the later ticks, so EC0 never cuts, and a y at or past the row's last tick never
// matches. Only the volume drops to 0, while the voice keeps playing silently.
void tick_note_cut(EffectContext& context) {
    if (context.replay.tick != param_y(context.cell)) return;
    context.channel.volume = 0;
    context.channel.update_flags |= UPDATE_VOLUME;
}
