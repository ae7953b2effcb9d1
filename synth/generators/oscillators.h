// Oscillator primitives: note frequencies, uniform random values, phase accumulators, the
// one-cycle sine, interpolated table reads and the additive one-cycle builder.
#pragma once

struct HarmonicPair {
    double cos_amp;
    double sin_amp;
};

double synth_note_to_hz(double note);
double synth_random_between(double a, double b);  // one draw
double synth_phase_step(int index, double hz);    // returns the phase before the step
double synth_phase_add(int index, double amount); // returns the value before the addition
double synth_sin_cycle(double x);                 // x in cycles
double synth_table_read_cyclic(const double* table, int length, double position);
double synth_table_read_bounded(const double* table, int length, double position);
void synth_additive_cycle(const HarmonicPair* harmonics, double* out, int length);
