// The interpreter's own steps around three operations: the granular voices' reset, the
// normalizer's peak pre-pass and the delay-network reverb's write-back.
#pragma once

struct ActionFrame;

void step_reset_grains(ActionFrame& frame);      // before op 0x16's loop
void step_peak_prepass(ActionFrame& frame);      // before op 0x5c's loop: the normalizer's gain
void step_store_ring_values(ActionFrame& frame); // after each sample of op 0x5e
