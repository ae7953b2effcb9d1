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
