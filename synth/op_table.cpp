// The 32 op bytes of the render program: parameter counts, extra stream data, length rule and
// the steps that run them.
#include "synth/op_table.h"

#include "synth/action_steps.h"
#include "synth/generators/effects.h"
#include "synth/generators/filters.h"
#include "synth/generators/note_sequencer.h"
#include "synth/generators/slot_transforms.h"
#include "synth/generators/sound_generators.h"
#include "synth/precomputed_tables.h"

namespace {
using enum LengthRule;
constexpr uint8_t CURVE_A = EXTRA_CURVE_A;
constexpr uint8_t CURVES_BA = EXTRA_CURVE_B | EXTRA_CURVE_A;
constexpr uint8_t CURVES_CBA = EXTRA_CURVE_C | EXTRA_CURVE_B | EXTRA_CURVE_A;
} // namespace

// clang-format off
const std::array<OpDescription, OP_COUNT> OP_TABLE = {{
//   op    floats bytes  extra             length   prepare                         operation                       after sample            name
    {0x00, 14,    4,     EXTRA_NONE,       seconds, generate_prepare_drum_voice,    generate_drum_voice,            nullptr,                "drum voice"},
    {0x81, 4,     1,     EXTRA_NONE,       seconds, nullptr,                        generate_shaped_oscillator,     nullptr,                "shaped oscillator"},
    {0x82, 4,     1,     EXTRA_NONE,       seconds, nullptr,                        generate_shaped_oscillator,     nullptr,                "shaped oscillator"},
    {0x83, 4,     1,     EXTRA_NONE,       seconds, nullptr,                        generate_shaped_oscillator,     nullptr,                "shaped oscillator"},
    {0x84, 4,     1,     EXTRA_NONE,       seconds, nullptr,                        generate_shaped_oscillator,     nullptr,                "shaped oscillator"},
    {0x05, 4,     1,     EXTRA_NONE,       seconds, nullptr,                        generate_noise,                 nullptr,                "noise source"},
    {0x86, 7,     3,     CURVE_A,          seconds, tables_build_wave,              generate_wave_table_oscillator, nullptr,                "wave-table oscillator"},
    {0x07, 0,     3,     EXTRA_NOTE_CELLS, rows,    nullptr,                        sequencer_play,                 nullptr,                "note sequencer"},
    {0x08, 0,     1,     EXTRA_NONE,       source,  nullptr,                        transform_copy,                 nullptr,                "copy"},
    {0x09, 8,     8,     EXTRA_NONE,       longest, nullptr,                        transform_mix,                  nullptr,                "mix"},
    {0x8a, 3,     2,     CURVE_A,          seconds, nullptr,                        generate_breakpoint_linear,     nullptr,                "linear breakpoint oscillator"},
    {0x8b, 3,     2,     CURVE_A,          seconds, nullptr,                        generate_breakpoint_step,       nullptr,                "stepped breakpoint oscillator"},
    {0x8c, 3,     2,     CURVE_A,          seconds, nullptr,                        generate_breakpoint_smooth,     nullptr,                "smooth breakpoint oscillator"},
    {0x8d, 3,     2,     CURVE_A,          seconds, nullptr,                        generate_breakpoint_blur,       nullptr,                "blurred breakpoint oscillator"},
    {0x4e, 2,     4,     CURVES_CBA,       target,  nullptr,                        filter_resonator,               nullptr,                "resonator"},
    {0x0f, 10,    0,     EXTRA_NONE,       target,  transform_prepare_equaliser,    transform_equalise,             nullptr,                "equaliser"},
    {0x50, 5,     2,     CURVE_A,          target,  filter_prepare_band_compressor, filter_band_compressor,         nullptr,                "band compressor"},
    {0x51, 3,     2,     CURVE_A,          target,  filter_prepare_band_waveshaper, filter_band_waveshaper,         nullptr,                "band waveshaper"},
    {0x52, 6,     1,     EXTRA_NONE,       target,  nullptr,                        effect_chorus,                  nullptr,                "chorus"},
    {0x53, 5,     0,     EXTRA_NONE,       target,  nullptr,                        effect_flanger,                 nullptr,                "flanger"},
    {0x54, 9,     0,     EXTRA_NONE,       target,  effect_prepare_reverb,          effect_reverb,                  nullptr,                "reverb"},
    {0x15, 10,    1,     EXTRA_NONE,       target,  nullptr,                        transform_cross_modulate,       nullptr,                "cross-modulation"},
    {0x16, 15,    0,     EXTRA_NONE,       seconds, step_reset_grains,              transform_granulate,            nullptr,                "granular resampler"},
    {0x57, 1,     2,     CURVE_A,          target,  transform_prepare_envelope,     transform_envelope,             nullptr,                "envelope"},
    {0x18, 1,     2,     CURVE_A,          target,  nullptr,                        transform_pitch_bend,           nullptr,                "pitch bend"},
    {0x59, 0,     3,     CURVES_BA,        target,  nullptr,                        filter_sweep,                   nullptr,                "filter sweep"},
    {0x5a, 0,     0,     EXTRA_NONE,       target,  nullptr,                        transform_invert,               nullptr,                "invert"},
    {0x1b, 0,     0,     EXTRA_NONE,       target,  nullptr,                        transform_reverse,              nullptr,                "reverse"},
    {0x5c, 0,     0,     EXTRA_NONE,       target,  step_peak_prepass,              transform_normalize,            nullptr,                "normalize"},
    {0x1d, 0,     0,     EXTRA_TWO_INTS,   range,   nullptr,                        transform_crop,                 nullptr,                "crop"},
    {0x5e, 6,     1,     EXTRA_NONE,       target,  effect_prepare_delay_network,   effect_delay_network,           step_store_ring_values, "delay-network reverb"},
    {0x1f, 0,     0,     EXTRA_NONE,       none,    nullptr,                        nullptr,                        nullptr,                "delete"},
}};
// clang-format on

OpDescription op_describe(uint8_t op_byte) {
    OpDescription row = OP_TABLE[op_byte & OP_INDEX_MASK];
    if (row.op_byte == op_byte) return row;
    row.op_byte = op_byte;
    row.extra = EXTRA_NONE;
    row.prepare = nullptr;
    row.operation = nullptr;
    row.after_sample = nullptr;
    row.name = "no operation";
    return row;
}
