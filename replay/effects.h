// The actions of the pattern effects: one function per effect and per kind of tick, reached
// through the effect table (effect_table.h).
#pragma once

#include <algorithm>

#include "replay/channel.h"
#include "replay/replay.h"
#include "module/song.h"

// What an effect action works on: the playback, one channel, its cell of the current row and
// the instrument and sample the channel selects.
struct EffectContext {
    Replay& replay;
    Channel& channel;
    const Cell& cell;
    const ChannelSelection& selected;
    const Instrument& instrument;
    const Sample& sample;
};

// Row-tick only: the channel as it stood before the cell (the note delay restores it) and
// whether an earlier channel of the row has jumped.
struct RowContext {
    EffectContext effect;
    int period_before;
    int volume_before;
    int panning_before;
    bool& jump_seen;
};

using RowAction = void (*)(RowContext& row);
using TickAction = void (*)(EffectContext& context);

inline int param_x(const Cell& cell) {
    return cell.param >> 4;
}
inline int param_y(const Cell& cell) {
    return cell.param & 0x0F;
}

// Volume (effects_volume.cpp).
void channel_volume_slide(Channel& channel);
void row_volume_slide(RowContext& row);
void tick_volume_slide(EffectContext& context);
void row_set_volume(RowContext& row);
void row_tremolo(RowContext& row);
void tick_tremolo(EffectContext& context);
void row_tremor(RowContext& row);
void tick_tremor(EffectContext& context);
void row_set_global_volume(RowContext& row);
void row_global_volume_slide(RowContext& row);
void tick_global_volume_slide(EffectContext& context);
void row_set_envelope_position(RowContext& row);
void row_fine_volume_up(RowContext& row);
void row_fine_volume_down(RowContext& row);
void row_tremolo_waveform(RowContext& row);
void tick_note_cut(EffectContext& context);

// Panning (effects_panning.cpp).
void row_set_panning(RowContext& row);
void row_panning_slide(RowContext& row);
void tick_panning_slide(EffectContext& context);
void row_set_coarse_panning(RowContext& row);

// Pitch (effects_pitch.cpp).
void tick_arpeggio(EffectContext& context);
void row_porta_up(RowContext& row);
void tick_porta_up(EffectContext& context);
void row_porta_down(RowContext& row);
void tick_porta_down(EffectContext& context);
void row_tone_porta(RowContext& row);
void tick_tone_porta(EffectContext& context);
void row_vibrato(RowContext& row);
void tick_vibrato(EffectContext& context);
void row_tone_porta_volume_slide(RowContext& row);
void tick_tone_porta_volume_slide(EffectContext& context);
void row_vibrato_volume_slide(RowContext& row);
void tick_vibrato_volume_slide(EffectContext& context);
void row_extra_fine_porta(RowContext& row);
void row_fine_porta_up(RowContext& row);
void row_fine_porta_down(RowContext& row);
void row_vibrato_waveform(RowContext& row);
void row_set_finetune(RowContext& row);

// Song position and speed (effects_position.cpp).
void row_position_jump(RowContext& row);
void row_pattern_break(RowContext& row);
void row_set_speed(RowContext& row);
void row_pattern_loop(RowContext& row);
void row_pattern_delay(RowContext& row);

// Note triggers: sample offset, retriggers, note delay (effects_trigger.cpp).
void row_sample_offset(RowContext& row);
void row_multi_retrig(RowContext& row);
void tick_multi_retrig(EffectContext& context);
void tick_retrigger(EffectContext& context);
void row_note_delay(RowContext& row);
void tick_note_delay(EffectContext& context);

// The extended effects, dispatched by the parameter's high nibble (effect_table.cpp).
void row_extended(RowContext& row);
void tick_extended(EffectContext& context);

// A slide parameter xy: x above 0 raises `value` by x, at most to `ceiling`; otherwise y lowers
// it, at least to 0.
inline int nibble_slide(int value, uint8_t param, int ceiling) {
    int x = param >> 4;
    int y = param & 0x0F;
    if (x != 0) return std::min(value + x, ceiling);
    if (y != 0) return std::max(value - y, 0);
    return value;
}

// A parameter of 0 keeps the remembered value.
inline void remember(uint8_t& memory, int value) {
    if (value != 0) memory = static_cast<uint8_t>(value);
}
