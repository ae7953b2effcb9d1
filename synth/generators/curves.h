// Shaping curves: clipping, smoothstep, and the logarithmic level scales of 9 and 6 e-folds with
// their inverses and signed forms.
#pragma once

double synth_clip(double x);       // clamped to [-1, 1]; NaN gives -1
double synth_smoothstep(double x); // of x clamped to [0, 1]

double synth_log_curve9(double amplitude); // level 0..1
double synth_log_curve6(double amplitude);
double synth_exp_curve9(double level); // amplitude
double synth_exp_curve6(double level);

double synth_signed_log_curve9(double x);
double synth_signed_exp_curve9(double x);
double synth_signed_log_curve6(double x);
double synth_signed_exp_curve6(double x);
