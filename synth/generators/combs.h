// Feedback comb stages on the delay lines, plain and with a randomly wandering delay.
#pragma once

struct SynthState;

// Writes x minus the delayed line times g; returns the delayed value times (1 - g).
double synth_comb(SynthState& state, int line, double x, double delay, double g);
// Delay d swung by the fraction g by a smoothed random walk (walk and filter number k); the
// feedback lets the signal fall by 6 e-folds in e samples; f sets the wander rate.
double synth_modulated_comb(SynthState& state, int k, int line, double x, double d, double e,
                            double f, double g);
// The same with the walk's smoothing cut-off given, as synth_comb_wander_cutoff(d, f) gives
// it: for a caller that keeps d and f for a whole action.
double synth_modulated_comb_at(SynthState& state, int k, int line, double x, double d, double e,
                               double cutoff, double g);
double synth_comb_wander_cutoff(double d, double f); // f / (d * 22050)
