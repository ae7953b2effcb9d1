// Oscillator primitives: note frequencies, uniform random values, phase accumulators, the
// one-cycle sine, interpolated table reads and the additive one-cycle builder.
#pragma once

struct SynthState;

struct HarmonicPair {
    double cos_amp;
    double sin_amp;
};

double synth_note_to_hz(double note);
double synth_random_between(SynthState& state, double a, double b); // one draw
// Phase accumulator `index` of the state; each returns the value it had before.
double synth_phase_step(SynthState& state, int index, double hz); // by hz, wrapped into [0, 1)
double synth_phase_add(SynthState& state, int index, double amount);
double synth_sin_cycle(double x); // x in cycles
double synth_table_read_cyclic(const double* table, int length, double position);
double synth_table_read_bounded(const double* table, int length, double position);
void synth_additive_cycle(const HarmonicPair* harmonics, double* out, int length);
