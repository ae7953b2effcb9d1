// Resonant two-pole low-pass and high-pass sections; filter number k of either uses the same
// history in SynthState.
#pragma once

struct SynthState;

// f: cut-off as a fraction of the Nyquist frequency; q: resonance, 0 = none.
double synth_lowpass2(SynthState& state, int k, double x, double f, double q);
double synth_highpass2(SynthState& state, int k, double x, double f, double q);
