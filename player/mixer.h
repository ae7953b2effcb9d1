// The software mixer: adds the playing voices into a stereo float buffer and turns it into PCM.
#pragma once

#include <cstdint>

struct Voice;

// Adds voices 0..63 of `voices` into `frames` stereo frames of `dst` (interleaved floats,
// channel 0 first) and advances them by that many frames. Does nothing when `frames` <= 0.
void mixer_mix(Voice* voices, float* dst, int32_t frames);

// Rounds each float of `frames` stereo frames to the nearest integer (ties to even), clamps it
// to the 16-bit range and stores it. Does nothing when `frames` <= 0 or a pointer is null.
void mixer_to_pcm16(int16_t* dst, const float* src, int32_t frames);
