// Slot transforms: per-sample operations over rendered slots.
#include "synth/generators/slot_transforms.h"

#include "synth/action_frame.h"

void transform_copy(ActionFrame&) {}
void transform_mix(ActionFrame&) {}
void transform_equalise(ActionFrame&) {}
void transform_cross_modulate(ActionFrame&) {}
void transform_granulate(ActionFrame&) {}
void transform_pitch_bend(ActionFrame&) {}
void transform_reverse(ActionFrame&) {}
void transform_crop(ActionFrame&) {}
void transform_envelope(ActionFrame&) {}
void transform_invert(ActionFrame&) {}
void transform_normalize(ActionFrame&) {}
