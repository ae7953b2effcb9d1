// The attack/decay/release envelope, a pure function of time in samples.
#pragma once

// Times in milliseconds; after attack and decay the level falls by `base` every 10000 samples.
double synth_envelope(double attack_ms, double decay_ms, double sustain, double base, double t);
