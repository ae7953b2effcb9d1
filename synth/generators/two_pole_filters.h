// Resonant two-pole low-pass and high-pass sections; filter number k of either uses the same
// history in SynthState.
#pragma once

struct SynthState;

// f: cut-off as a fraction of the Nyquist frequency; q: resonance, 0 = none.
double synth_lowpass2(SynthState& state, int k, double x, double f, double q);
double synth_highpass2(SynthState& state, int k, double x, double f, double q);

// Filter k run with the factors of filter `like`'s last call (a low-pass or high-pass section
// with its cut-off and resonance) on filter k's own history: the second pass of a four-pole
// slope, without computing the same factors twice.
double synth_twopole_again(SynthState& state, int k, int like, double x);
