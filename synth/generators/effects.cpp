// Delay-line effects over the target's previous content.
#include "synth/generators/effects.h"

#include "synth/action_frame.h"

void effect_chorus(ActionFrame&) {}
void effect_flanger(ActionFrame&) {}
void effect_reverb(ActionFrame&) {}
void effect_delay_network(ActionFrame&) {}
