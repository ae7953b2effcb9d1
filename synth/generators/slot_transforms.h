// Per-sample operations that build a buffer from rendered slots: copy, mix, equaliser,
// cross-modulation, granular resampling, pitch bend, reverse, crop, envelope, invert, normalize.
#pragma once

struct ActionFrame;

void transform_copy(ActionFrame& frame);           // 0x08
void transform_mix(ActionFrame& frame);            // 0x09
void transform_equalise(ActionFrame& frame);       // 0x0f
void transform_cross_modulate(ActionFrame& frame); // 0x15
void transform_granulate(ActionFrame& frame);      // 0x16
void transform_pitch_bend(ActionFrame& frame);     // 0x18
void transform_reverse(ActionFrame& frame);        // 0x1b
void transform_crop(ActionFrame& frame);           // 0x1d
void transform_envelope(ActionFrame& frame);       // 0x57
void transform_invert(ActionFrame& frame);         // 0x5a
void transform_normalize(ActionFrame& frame);      // 0x5c

// Before the loop: the envelope's gain, 10^(fparam[0] - 1).
void transform_prepare_envelope(ActionFrame& frame); // 0x57
// Before the loop: whether the equaliser's kernel (built when the action was decoded) and the
// target are finite.
void transform_prepare_equaliser(ActionFrame& frame); // 0x0f
