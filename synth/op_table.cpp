// The 32 op bytes of the render program: parameter counts, extra stream data, length rule, the
// slots they read and the steps that run them.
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
constexpr uint8_t NONE = READS_NONE;
constexpr uint8_t TARGET = READS_TARGET;
constexpr uint8_t INPUT = READS_NONE; // the target through the input flag alone
constexpr uint8_t SOURCE = READS_FIRST_SOURCE;
constexpr uint8_t SOURCES = READS_SOURCES;
constexpr uint8_t NOTES = READS_NOTE_SLOTS;
} // namespace

// clang-format off
const std::array<OpDescription, OP_COUNT> OP_TABLE = {{
//   op    floats bytes  extra             length   reads            decode                  prepare                         operation                       after sample            cost name
    {0x00, 14,    4,     EXTRA_NONE,       seconds, NONE,            nullptr,                generate_prepare_drum_voice,    generate_drum_voice,            nullptr,                110, "drum voice"},
    {0x81, 4,     1,     EXTRA_NONE,       seconds, NONE,            nullptr,                nullptr,                        generate_shaped_oscillator,     nullptr,                65,  "shaped sine"},
    {0x82, 4,     1,     EXTRA_NONE,       seconds, NONE,            nullptr,                nullptr,                        generate_shaped_oscillator,     nullptr,                65,  "shaped sine b"},
    {0x83, 4,     1,     EXTRA_NONE,       seconds, NONE,            nullptr,                nullptr,                        generate_shaped_oscillator,     nullptr,                65,  "shaped sine c"},
    {0x84, 4,     1,     EXTRA_NONE,       seconds, NONE,            nullptr,                nullptr,                        generate_shaped_oscillator,     nullptr,                65,  "shaped sine d"},
    {0x05, 4,     1,     EXTRA_NONE,       seconds, NONE,            nullptr,                nullptr,                        generate_noise,                 nullptr,                25,  "noise source"},
    {0x86, 7,     3,     CURVE_A,          seconds, NONE,            nullptr,                tables_build_wave,              generate_wave_table_oscillator, nullptr,                18,  "wave-table oscillator"},
    {0x07, 0,     3,     EXTRA_NOTE_CELLS, rows,    NOTES,           nullptr,                nullptr,                        sequencer_play,                 nullptr,                15,  "note sequencer"},
    {0x08, 0,     1,     EXTRA_NONE,       source,  SOURCE,          nullptr,                nullptr,                        transform_copy,                 nullptr,                5,   "copy"},
    {0x09, 8,     8,     EXTRA_NONE,       longest, SOURCES,         nullptr,                nullptr,                        transform_mix,                  nullptr,                7,   "mix"},
    {0x8a, 3,     2,     CURVE_A,          seconds, NONE,            nullptr,                nullptr,                        generate_breakpoint_linear,     nullptr,                16,  "linear breakpoint oscillator"},
    {0x8b, 3,     2,     CURVE_A,          seconds, NONE,            nullptr,                nullptr,                        generate_breakpoint_step,       nullptr,                16,  "stepped breakpoint oscillator"},
    {0x8c, 3,     2,     CURVE_A,          seconds, NONE,            nullptr,                nullptr,                        generate_breakpoint_smooth,     nullptr,                18,  "smooth breakpoint oscillator"},
    {0x8d, 3,     2,     CURVE_A,          seconds, NONE,            nullptr,                nullptr,                        generate_breakpoint_blur,       nullptr,                100, "blurred breakpoint oscillator"},
    {0x4e, 2,     4,     CURVES_CBA,       target,  INPUT,           nullptr,                nullptr,                        filter_resonator,               nullptr,                80,  "resonator"},
    {0x0f, 10,    0,     EXTRA_NONE,       target,  TARGET,          tables_build_eq_kernel, transform_prepare_equaliser,    transform_equalise,             nullptr,                130, "equaliser"},
    {0x50, 5,     2,     CURVE_A,          target,  INPUT,           nullptr,                filter_prepare_band_compressor, filter_band_compressor,         nullptr,                15,  "band compressor"},
    {0x51, 3,     2,     CURVE_A,          target,  INPUT,           nullptr,                filter_prepare_band_waveshaper, filter_band_waveshaper,         nullptr,                35,  "band waveshaper"},
    {0x52, 6,     1,     EXTRA_NONE,       target,  INPUT,           nullptr,                nullptr,                        effect_chorus,                  nullptr,                185, "chorus"},
    {0x53, 5,     0,     EXTRA_NONE,       target,  INPUT,           nullptr,                nullptr,                        effect_flanger,                 nullptr,                22,  "flanger"},
    {0x54, 9,     0,     EXTRA_NONE,       target,  INPUT,           nullptr,                effect_prepare_reverb,          effect_reverb,                  nullptr,                185, "reverb"},
    {0x15, 10,    1,     EXTRA_NONE,       target,  TARGET | SOURCE, nullptr,                nullptr,                        transform_cross_modulate,       nullptr,                25,  "cross-modulation"},
    {0x16, 15,    0,     EXTRA_NONE,       seconds, TARGET,          nullptr,                step_reset_grains,              transform_granulate,            nullptr,                40,  "granular resampler"},
    {0x57, 1,     2,     CURVE_A,          target,  INPUT,           nullptr,                transform_prepare_envelope,     transform_envelope,             nullptr,                10,  "envelope"},
    {0x18, 1,     2,     CURVE_A,          target,  TARGET,          nullptr,                nullptr,                        transform_pitch_bend,           nullptr,                12,  "pitch bend"},
    {0x59, 0,     3,     CURVES_BA,        target,  INPUT,           nullptr,                nullptr,                        filter_sweep,                   nullptr,                28,  "filter sweep"},
    {0x5a, 0,     0,     EXTRA_NONE,       target,  INPUT,           nullptr,                nullptr,                        transform_invert,               nullptr,                5,   "invert"},
    {0x1b, 0,     0,     EXTRA_NONE,       target,  TARGET,          nullptr,                nullptr,                        transform_reverse,              nullptr,                6,   "reverse"},
    {0x5c, 0,     0,     EXTRA_NONE,       target,  TARGET,          nullptr,                step_peak_prepass,              transform_normalize,            nullptr,                5,   "normalize"},
    {0x1d, 0,     0,     EXTRA_TWO_INTS,   range,   TARGET,          nullptr,                nullptr,                        transform_crop,                 nullptr,                5,   "crop"},
    {0x5e, 6,     1,     EXTRA_NONE,       target,  INPUT,           nullptr,                effect_prepare_delay_network,   effect_delay_network,           step_store_ring_values, 60,  "delay-network reverb"},
    {0x1f, 0,     0,     EXTRA_NONE,       none,    NONE,            nullptr,                nullptr,                        nullptr,                        nullptr,                0,   "delete"},
}};
// clang-format on

OpDescription op_describe(uint8_t op_byte) {
    int index = op_byte & OP_INDEX_MASK;
    // Op indices 32..63 have no row to share: such an op byte takes nothing from the streams
    // and keeps its target's length.
    OpDescription row = index < OP_COUNT ? OP_TABLE[index]
                                         : OpDescription{op_byte, 0, 0, EXTRA_NONE,
                                                         LengthRule::target, READS_NONE, nullptr,
                                                         nullptr, nullptr, nullptr, 1, nullptr};
    if (row.op_byte == op_byte) return row;
    row.op_byte = op_byte;
    row.extra = EXTRA_NONE;
    row.reads = READS_NONE;
    row.decode = nullptr;
    row.prepare = nullptr;
    row.operation = nullptr;
    row.after_sample = nullptr;
    row.cost = 1;
    row.name = "no operation";
    return row;
}

bool op_renders_in_place(const OpDescription& op) {
    return (op.op_byte & OP_INPUT_FLAG) && op.reads == READS_NONE;
}

bool op_uses_delay_lines(const OpDescription& op) {
    return op.operation == effect_chorus || op.operation == effect_flanger ||
           op.operation == effect_reverb || op.operation == effect_delay_network;
}
