// The effect table and the dispatch of the extended effects.
#include "replay/effect_table.h"

// Arpeggio acts only on the later ticks; key-off acts with the note, in the row processing.
const EffectActions EFFECT_TABLE[EFFECT_COUNT] = {
    {nullptr, tick_arpeggio, "arpeggio"},
    {row_porta_up, tick_porta_up, "portamento up"},
    {row_porta_down, tick_porta_down, "portamento down"},
    {row_tone_porta, tick_tone_porta, "tone portamento"},
    {row_vibrato, tick_vibrato, "vibrato"},
    {row_tone_porta_volume_slide, tick_tone_porta_volume_slide, "tone portamento + volume slide"},
    {row_vibrato_volume_slide, tick_vibrato_volume_slide, "vibrato + volume slide"},
    {row_tremolo, tick_tremolo, "tremolo"},
    {row_set_panning, nullptr, "set panning"},
    {row_sample_offset, nullptr, "sample offset"},
    {row_volume_slide, tick_volume_slide, "volume slide"},
    {row_position_jump, nullptr, "position jump"},
    {row_set_volume, nullptr, "set volume"},
    {row_pattern_break, nullptr, "pattern break"},
    {row_extended, tick_extended, "extended"},
    {row_set_speed, nullptr, "set speed / BPM"},
    {row_set_global_volume, nullptr, "set global volume"},
    {row_global_volume_slide, tick_global_volume_slide, "global volume slide"},
    {nullptr, nullptr, "I"},
    {nullptr, nullptr, "J"},
    {nullptr, nullptr, "key off"},
    {row_set_envelope_position, nullptr, "set envelope position"},
    {nullptr, nullptr, "M"},
    {nullptr, nullptr, "N"},
    {nullptr, nullptr, "O"},
    {row_panning_slide, tick_panning_slide, "panning slide"},
    {nullptr, nullptr, "Q"},
    {row_multi_retrig, tick_multi_retrig, "multi retrig"},
    {nullptr, nullptr, "S"},
    {row_tremor, tick_tremor, "tremor"},
    {nullptr, nullptr, "U"},
    {nullptr, nullptr, "V"},
    {nullptr, nullptr, "W"},
    {row_extra_fine_porta, nullptr, "extra fine portamento"},
    {nullptr, nullptr, "Y"},
    {nullptr, nullptr, "Z"},
};

// Retrigger and note cut act only on the later ticks.
const EffectActions EXTENDED_EFFECT_TABLE[16] = {
    {nullptr, nullptr, "E0"},
    {row_fine_porta_up, nullptr, "fine portamento up"},
    {row_fine_porta_down, nullptr, "fine portamento down"},
    {nullptr, nullptr, "E3"},
    {row_vibrato_waveform, nullptr, "vibrato waveform"},
    {row_set_finetune, nullptr, "set finetune"},
    {row_pattern_loop, nullptr, "pattern loop"},
    {row_tremolo_waveform, nullptr, "tremolo waveform"},
    {row_set_coarse_panning, nullptr, "coarse panning"},
    {nullptr, tick_retrigger, "retrigger"},
    {row_fine_volume_up, nullptr, "fine volume slide up"},
    {row_fine_volume_down, nullptr, "fine volume slide down"},
    {nullptr, tick_note_cut, "note cut"},
    {row_note_delay, tick_note_delay, "note delay"},
    {row_pattern_delay, nullptr, "pattern delay"},
    {nullptr, nullptr, "EF"},
};

// Picks the row action by the parameter's high nibble, so E is a family of sixteen sub-effects
// sharing one effect number. For example, ED3 indexes entry 13, note delay, whose row action
// restores the volume, period and panning saved in the RowContext. The whole RowContext is passed
// on for that reason. Entries with a null row action do nothing here: E0, E3, E9 retrigger, EC
// note cut and EF.
void row_extended(RowContext& row) {
    RowAction action = EXTENDED_EFFECT_TABLE[param_x(row.effect.cell)].row;
    if (action) action(row);
}

// Runs on the ticks after the row tick and is dispatched the same way. For example, ED3 calls
// tick_note_delay on every later tick, and the note starts only on tick 3. E9y and ECy act only
// through this path.
void tick_extended(EffectContext& context) {
    TickAction action = EXTENDED_EFFECT_TABLE[param_x(context.cell)].tick;
    if (action) action(context);
}
