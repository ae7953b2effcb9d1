// Per-sample filters over the target's previous content: the nonlinear resonator, the band
// compressor, the band waveshaper and the swept resonant filter.
#pragma once

struct ActionFrame;

void filter_resonator(ActionFrame& frame);       // 0x4e
void filter_band_compressor(ActionFrame& frame); // 0x50
void filter_band_waveshaper(ActionFrame& frame); // 0x51

// Before the loop: the cut-offs and the detector's release, from the parameters.
void filter_prepare_band_compressor(ActionFrame& frame); // 0x50
void filter_prepare_band_waveshaper(ActionFrame& frame); // 0x51
void filter_sweep(ActionFrame& frame);                   // 0x59
