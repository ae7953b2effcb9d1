// Pre-computed tables of the wave-table oscillator and the FIR equaliser.
#include "synth/precomputed_tables.h"

#include "synth/action_frame.h"

void tables_fill_bands(ActionFrame&) {}
void tables_build_wave(ActionFrame&) {}
void tables_build_eq_kernel(ActionFrame&) {}
