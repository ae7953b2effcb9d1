// Effects that start notes: sample offset, retrigger, multi retrig and note delay.
#include <algorithm>

#include "replay/effects.h"
#include "replay/volume_column.h"

namespace {

constexpr uint8_t NOTE_UPDATES = UPDATE_FREQUENCY | UPDATE_VOLUME | UPDATE_PANNING | UPDATE_TRIGGER;

// The multi retrig volume change by its code x; products and quotients truncate toward zero.
int retrig_volume_change(int code, int volume) {
    switch (code) {
    case 1:
        return volume - 1;
    case 2:
        return volume - 2;
    case 3:
        return volume - 4;
    case 4:
        return volume - 8;
    case 5:
        return volume - 16;
    case 6:
        return volume * 2 / 3;
    case 7:
        return volume / 2;
    case 9:
        return volume + 1;
    case 10:
        return volume + 2;
    case 11:
        return volume + 4;
    case 12:
        return volume + 8;
    case 13:
        return volume + 16;
    case 14:
        return volume * 3 / 2;
    case 15:
        return volume * 2;
    default:
        return volume;
    }
}

} // namespace

// An offset at or past the sample's end does not start the note: the voice goes back to the
// start of what it plays. Otherwise the offset waits in the voice for the next trigger.
void row_sample_offset(RowContext& row) {
    Channel& channel = row.effect.channel;
    const Sample& sample = row.effect.sample;
    if (row.effect.cell.param != 0) channel.sample_offset = row.effect.cell.param;
    uint64_t offset = uint64_t(channel.sample_offset) * 256;
    if (offset >= uint64_t{sample.loop_start} + sample.loop_length) {
        channel.update_flags &= ~UPDATE_TRIGGER;
        channel.update_flags |= UPDATE_REWIND;
    } else {
        row.effect.replay.voices[channel.voice].start_offset = static_cast<int32_t>(offset);
    }
}

void row_multi_retrig(RowContext& row) {
    const Cell& cell = row.effect.cell;
    if (cell.param == 0) return;
    row.effect.channel.retrig_volume = static_cast<uint8_t>(param_x(cell));
    row.effect.channel.retrig_interval = static_cast<uint8_t>(param_y(cell));
}

void tick_multi_retrig(EffectContext& context) {
    Channel& channel = context.channel;
    if (channel.retrig_interval == 0 || context.replay.tick % channel.retrig_interval != 0) return;
    if (channel.retrig_volume != 0) {
        int volume = retrig_volume_change(channel.retrig_volume, channel.volume);
        channel.volume = std::clamp(volume, 0, 64);
        channel.update_flags |= UPDATE_VOLUME;
    }
    channel.update_flags |= UPDATE_TRIGGER;
}

// Tick 0 is the row's own note; E90 does nothing.
void tick_retrigger(EffectContext& context) {
    int y = param_y(context.cell);
    if (y == 0 || context.replay.tick % y != 0) return;
    context.channel.update_flags |= UPDATE_TRIGGER | UPDATE_FREQUENCY | UPDATE_VOLUME;
}

// The old sound goes on unchanged until the note starts on tick y; the cell's instrument reset
// and note selection stay.
void row_note_delay(RowContext& row) {
    Channel& channel = row.effect.channel;
    channel.update_flags &= ~NOTE_UPDATES;
    channel.volume = row.volume_before;
    channel.period = row.period_before;
    channel.panning = row.panning_before;
}

// A delay of 0, or one at or beyond the row's last tick, never starts.
void tick_note_delay(EffectContext& context) {
    Channel& channel = context.channel;
    if (context.replay.tick != param_y(context.cell)) {
        channel.update_flags &= ~NOTE_UPDATES;
        return;
    }
    channel_reset_instrument(channel, context.sample);
    channel.period = channel.note_period;
    channel.update_flags |= UPDATE_FREQUENCY;
    if (context.cell.volume != 0) channel_volume_column(channel, context.cell.volume);
    channel.update_flags |= UPDATE_TRIGGER;
}
