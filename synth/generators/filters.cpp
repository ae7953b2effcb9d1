// Filters over the target's previous content.
#include "synth/generators/filters.h"

#include "synth/action_frame.h"

void filter_resonator(ActionFrame&) {}
void filter_band_compressor(ActionFrame&) {}
void filter_band_waveshaper(ActionFrame&) {}
void filter_sweep(ActionFrame&) {}
