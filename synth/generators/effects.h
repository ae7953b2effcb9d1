// Per-sample effects on the delay lines: chorus, flanger, reverb and the delay-network reverb.
#pragma once

struct ActionFrame;

void effect_chorus(ActionFrame& frame);        // 0x52
void effect_flanger(ActionFrame& frame);       // 0x53
void effect_reverb(ActionFrame& frame);        // 0x54
void effect_delay_network(ActionFrame& frame); // 0x5e; fills ring_value for the post-step

// Before the loop: the feedback and filter cut-offs of the reverb's loop, and the delay
// network's tap delays and feedback gain, from the parameters.
void effect_prepare_reverb(ActionFrame& frame);        // 0x54
void effect_prepare_delay_network(ActionFrame& frame); // 0x5e
