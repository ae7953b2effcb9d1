// The interpreter's working record for the current render action, read and written by the
// per-sample operations.
#pragma once

#include "synth/generators/breakpoints.h"
#include "synth/generators/oscillators.h"
#include "synth/generators/synth_state.h"
#include "synth/render_slots.h"

#include <cstdint>

constexpr int FPARAM_COUNT = 15;
constexpr int BPARAM_COUNT = 8;
constexpr int IPARAM_COUNT = 2;
constexpr int NOTE_DATA_BYTES = 8000;
constexpr int NOTE_CELL_BYTES = 5;
constexpr int SEQUENCER_CHANNELS = 16;
constexpr int GRAIN_VOICES = 6;
constexpr int RING_VALUES = 5;
constexpr int HARMONIC_COUNT = 64;
constexpr int WAVE_TABLE_LENGTH = 128;
constexpr int EQ_KERNEL_TAPS = 257;
constexpr int EQ_KERNEL_CENTRE = 128;
constexpr int CROSSOVER_BANDS = 9;
constexpr int REVERB_COMB_COUNT = 6;

struct ActionFrame {
    // Where the run stands.
    int action;
    int float_cursor;
    int byte_cursor;
    int int_cursor;
    uint8_t op_byte;  // the current action's op byte
    int target;       // the current action's target slot
    SlotView slots;   // the slot table as the action found it
    SynthState synth; // what the primitives change; its delay lines exist during a run only

    // The action's parameters; entries beyond an action's counts keep earlier values.
    double fparam[FPARAM_COUNT];
    int bparam[BPARAM_COUNT]; // 0..255
    int iparam[IPARAM_COUNT];
    BreakpointTable curve_a; // bparam[1] points
    BreakpointTable curve_b; // bparam[2] points
    BreakpointTable curve_c; // bparam[3] points

    // The per-sample loop.
    int out_length;
    int sample_index;
    double input; // the target's sample at sample_index, for op bytes with the input flag
    double out;   // the operation's result; kept when an operation does not write it

    // What an operation carries from one sample to the next; the interpreter clears it at the
    // start of every action.
    struct Resonator { // op 0x4e: a mass on a spring, driven by the change of its input
        double position;
        double velocity;
        double last_input; // the previous sample's input after its level shaping
    } resonator;
    struct BandCompressor { // op 0x50
        double detector;    // the band's level, held at whole magnitudes and released
    } band_compressor;
    struct Normalizer { // op 0x5c
        double gain;    // 1 / the target's peak, from the pre-pass; 0 for silence
    } normalizer;

    // Note sequencer (op 0x07).
    int row; // the row whose cells were last applied; -1 = none
    double samples_per_row;
    int8_t note_data[NOTE_DATA_BYTES]; // 5-byte cells: note, slot, volume, unused, unused
    int chan_active[SEQUENCER_CHANNELS];
    double chan_vol[SEQUENCER_CHANNELS];
    double chan_vol_next[SEQUENCER_CHANNELS];
    int chan_slot[SEQUENCER_CHANNELS];
    double chan_note[SEQUENCER_CHANNELS];
    double chan_rate[SEQUENCER_CHANNELS]; // source samples per output sample, from chan_note

    // Granular resampler (op 0x16): flags and countdown are cleared before its loop, the rest
    // is written when a voice starts.
    uint8_t grain_active[GRAIN_VOICES];
    int grain_countdown;
    double grain_left[GRAIN_VOICES];
    double grain_attack[GRAIN_VOICES];
    double grain_decay[GRAIN_VOICES];
    double grain_rate[GRAIN_VOICES];
    double grain_glide[GRAIN_VOICES];
    double grain_gain[GRAIN_VOICES];
    double grain_start[GRAIN_VOICES];

    // Delay-network reverb (op 0x5e): written to delay lines after each sample.
    double ring_value[RING_VALUES];

    // What an operation derives from its parameters alone, set once by its prepare step so
    // that the per-sample loop does not compute it again: each value is exactly what the
    // per-sample formula gives.
    struct Setup {
        double band_low_cutoff;  // 0x50, 0x51: the band's low-pass and high-pass cut-offs
        double band_high_cutoff; //
        double detector_release; // 0x50
        double tone_high_cutoff; // 0x00: the high-pass and low-pass cut-offs before their
        double tone_low_cutoff;  //       envelope factors
        double loop_feedback;    // 0x54: the loop's feedback and its filters' cut-offs
        double loop_high_cutoff; //
        double loop_low_cutoff;  //
        double comb_delay[REVERB_COMB_COUNT];  // 0x54: each comb's base delay and the cut-off
        double comb_cutoff[REVERB_COMB_COUNT]; //       of the filter that smooths its wander
        double envelope_gain;    // 0x57
        bool equaliser_direct;   // 0x0f: kernel and target finite, samples read directly
        double ring_feedback;    // 0x5e: the first taps' gain and the taps' delays
        double ring_first_delay[RING_VALUES];
        double ring_second_delay[RING_VALUES];
    } setup;

    // Pre-computed tables.
    HarmonicPair harmonic[HARMONIC_COUNT];
    double wave_table[WAVE_TABLE_LENGTH];
    double eq_kernel[EQ_KERNEL_TAPS];
    double band_lo[CROSSOVER_BANDS]; // radians per sample
    double band_hi[CROSSOVER_BANDS];
};

// The target slot's samples and length, which an action reads while it renders.
inline const double* target_samples(const ActionFrame& frame) {
    return slot_samples(frame.slots, frame.target);
}
inline int32_t target_length(const ActionFrame& frame) {
    return slot_length(frame.slots, frame.target);
}
