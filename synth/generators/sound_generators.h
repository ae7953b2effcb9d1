// Per-sample operations that make sound from their parameters alone: the drum voice, the noise
// source, the shaped, wave-table and breakpoint oscillators.
#pragma once

struct ActionFrame;

void generate_drum_voice(ActionFrame& frame);            // 0x00
void generate_noise(ActionFrame& frame);                 // 0x05
void generate_shaped_oscillator(ActionFrame& frame);     // 0x81..0x84
void generate_wave_table_oscillator(ActionFrame& frame); // 0x86
void generate_breakpoint_linear(ActionFrame& frame);     // 0x8a
void generate_breakpoint_step(ActionFrame& frame);       // 0x8b
void generate_breakpoint_smooth(ActionFrame& frame);     // 0x8c
void generate_breakpoint_blur(ActionFrame& frame);       // 0x8d

// Before the loop: the drum voice's filter cut-offs before their envelope factors.
void generate_prepare_drum_voice(ActionFrame& frame); // 0x00

// The shaped oscillator's two steps. The phase p in [0, 1) is bent by `warp`: 0.5 keeps it,
// 1 gives p^6, 0 gives 1 - (1 - p)^6. A value v in [-1, 1] is thinned by `shape` below 0.5
// (towards v^5) or fattened above it (towards 1 - (1 - |v|)^6 with the sign of v).
double shaped_oscillator_warp(double p, double warp);
double shaped_oscillator_shape(double v, double shape);
