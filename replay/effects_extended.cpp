// The extended effects (E), dispatched by the high nibble of the parameter.
#include "replay/effects.h"

namespace {

constexpr RowAction EXTENDED_ROW_ACTIONS[16] = {
    nullptr,                // 0
    row_fine_porta_up,      // 1
    row_fine_porta_down,    // 2
    nullptr,                // 3
    row_vibrato_waveform,   // 4
    row_set_finetune,       // 5
    row_pattern_loop,       // 6
    row_tremolo_waveform,   // 7
    row_set_coarse_panning, // 8
    nullptr,                // 9 retrigger acts on the later ticks
    row_fine_volume_up,     // 10
    row_fine_volume_down,   // 11
    nullptr,                // 12 note cut acts on the later ticks
    row_note_delay,         // 13
    row_pattern_delay,      // 14
    nullptr,                // 15
};

constexpr TickAction EXTENDED_TICK_ACTIONS[16] = {
    nullptr, nullptr,        nullptr, nullptr, nullptr,       nullptr,         nullptr, nullptr,
    nullptr, tick_retrigger, nullptr, nullptr, tick_note_cut, tick_note_delay, nullptr, nullptr,
};

} // namespace

void row_extended(RowContext& row) {
    RowAction action = EXTENDED_ROW_ACTIONS[param_x(row.effect.cell)];
    if (action) action(row);
}

void tick_extended(EffectContext& context) {
    TickAction action = EXTENDED_TICK_ACTIONS[param_x(context.cell)];
    if (action) action(context);
}
