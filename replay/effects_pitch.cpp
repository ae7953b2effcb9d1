// Pitch effects: arpeggio, portamentos, tone portamento, vibrato, finetune.
#include <algorithm>

#include "replay/effects.h"
#include "replay/modulation.h"

namespace {

// Portamento up stops at this period.
constexpr int PORTA_UP_LIMIT = 56;

void clear_note_start(Channel& channel) {
    channel.update_flags &= ~(UPDATE_TRIGGER | UPDATE_FREQUENCY);
}

} // namespace

// Offsets of x and y semitones on ticks 1 and 2 of every three; tick 0 of three keeps the note.
void tick_arpeggio(EffectContext& context) {
    const Cell& cell = context.cell;
    if (cell.param == 0) return;
    Channel& channel = context.channel;
    int k = context.replay.tick % 3;
    if (k != 0) {
        int n = k == 1 ? param_x(cell) : param_y(cell);
        if (context.replay.song->flags & SONG_LINEAR_FREQUENCIES) {
            channel.period_delta = 64 * n;
        } else {
            // A higher note has a shorter period: the offset is negative.
            int finetune = replay_finetune(context.replay, context.selected);
            channel.period_delta = amiga_period(channel.real_note + n, finetune) -
                                   amiga_period(channel.real_note, finetune);
        }
    }
    channel.update_flags |= UPDATE_FREQUENCY;
}

void row_porta_up(RowContext& row) {
    remember(row.effect.channel.porta_up_speed, row.effect.cell.param);
}

void tick_porta_up(EffectContext& context) {
    Channel& channel = context.channel;
    channel.period = std::max(channel.period - 4 * channel.porta_up_speed, PORTA_UP_LIMIT);
    channel.period_delta = 0;
    channel.update_flags |= UPDATE_FREQUENCY;
}

void row_porta_down(RowContext& row) {
    remember(row.effect.channel.porta_down_speed, row.effect.cell.param);
}

// Portamento down has no musical limit.
void tick_porta_down(EffectContext& context) {
    Channel& channel = context.channel;
    channel.period = slide_unbounded(channel.period, 4 * channel.porta_down_speed);
    channel.period_delta = 0;
    channel.update_flags |= UPDATE_FREQUENCY;
}

// The cell's note becomes the target and does not start.
void row_tone_porta(RowContext& row) {
    Channel& channel = row.effect.channel;
    remember(channel.porta_speed, row.effect.cell.param);
    channel.porta_target = channel.note_period;
    clear_note_start(channel);
}

void tick_tone_porta(EffectContext& context) {
    context.channel.period_delta = 0;
    channel_tone_porta(context.channel);
}

// The row tick takes the offset of the current position without moving it.
void row_vibrato(RowContext& row) {
    Channel& channel = row.effect.channel;
    remember(channel.vibrato_speed, param_x(row.effect.cell));
    remember(channel.vibrato_depth, param_y(row.effect.cell));
    channel_vibrato(channel);
}

void tick_vibrato(EffectContext& context) {
    channel_vibrato(context.channel);
    channel_advance_vibrato(context.channel);
}

void row_tone_porta_volume_slide(RowContext& row) {
    Channel& channel = row.effect.channel;
    channel.porta_target = channel.note_period;
    remember(channel.volume_slide, row.effect.cell.param);
    clear_note_start(channel);
}

void tick_tone_porta_volume_slide(EffectContext& context) {
    tick_tone_porta(context);
    channel_volume_slide(context.channel);
}

void row_vibrato_volume_slide(RowContext& row) {
    remember(row.effect.channel.volume_slide, row.effect.cell.param);
    channel_vibrato(row.effect.channel);
}

void tick_vibrato_volume_slide(EffectContext& context) {
    tick_vibrato(context);
    channel_volume_slide(context.channel);
}

void row_extra_fine_porta(RowContext& row) {
    Channel& channel = row.effect.channel;
    int y = param_y(row.effect.cell);
    switch (param_x(row.effect.cell)) {
    case 1:
        remember(channel.xfine_up_speed, y);
        channel.period = slide_unbounded(channel.period, -channel.xfine_up_speed);
        break;
    case 2:
        remember(channel.xfine_down_speed, y);
        channel.period = slide_unbounded(channel.period, channel.xfine_down_speed);
        break;
    default:
        break;
    }
}

void row_fine_porta_up(RowContext& row) {
    Channel& channel = row.effect.channel;
    remember(channel.fine_porta_up, param_y(row.effect.cell));
    channel.period = slide_unbounded(channel.period, -4 * channel.fine_porta_up);
}

void row_fine_porta_down(RowContext& row) {
    Channel& channel = row.effect.channel;
    remember(channel.fine_porta_down, param_y(row.effect.cell));
    channel.period = slide_unbounded(channel.period, 4 * channel.fine_porta_down);
}

void row_vibrato_waveform(RowContext& row) {
    Channel& channel = row.effect.channel;
    channel.wave_control =
        static_cast<uint8_t>((channel.wave_control & 0xF0) | param_y(row.effect.cell));
}

// Holds for every later note of the selected sample in this playback, in any channel; the
// song's own sample is never written. The empty sample keeps finetune 0.
void row_set_finetune(RowContext& row) {
    replay_set_finetune(row.effect.replay, row.effect.selected, param_y(row.effect.cell));
}
