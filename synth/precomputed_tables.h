// Tables built before an action's per-sample loop: the equaliser's crossover bands, the
// harmonics and one-cycle wave table of op 0x86, and the FIR kernel of op 0x0f.
#pragma once

struct ActionFrame;

void tables_fill_bands(ActionFrame& frame);      // once per run
void tables_build_wave(ActionFrame& frame);      // harmonic and wave_table, for op 0x86
// eq_kernel, for op 0x0f, when the action is decoded: it replaces the levels fparam[0..9] by
// their gains, and later actions see the gains.
void tables_build_eq_kernel(ActionFrame& frame);
