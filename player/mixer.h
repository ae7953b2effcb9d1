// The software mixer: adds the playing voices into a stereo float buffer and turns it into PCM.
#pragma once

#include <cstdint>
#include <span>

struct Voice;

// Adds voices 0..63 of `voices` into `frames` stereo frames of `dst` (interleaved floats,
// channel 0 first) and advances them by that many frames. Does nothing when `frames` <= 0.
void mixer_mix(Voice* voices, float* dst, int32_t frames);

// Rounds each float of `frames` stereo frames to the nearest integer (ties to even), clamps it
// to the 16-bit range and stores it. Does nothing when `frames` <= 0 or a pointer is null.
void mixer_to_pcm16(int16_t* dst, const float* src, int32_t frames);

// How the mixer computes its frames: the scalar loops, the reference, or vector instructions
// of one width. Every path gives the same bits.
enum class MixerPath : uint8_t {
    scalar,
    sse2,   // 2 frames at a time
    avx2,   // 4
    avx512, // 8 (with the byte-and-word and 256-bit forms)
};

// The paths compiled into this build that this CPU can run, the scalar path first and the
// widest last: the one mixer_mix and mixer_to_pcm16 use.
std::span<const MixerPath> mixer_paths();

const char* mixer_path_name(MixerPath path);

// mixer_mix and mixer_to_pcm16 on a given path, which must be one of mixer_paths().
void mixer_mix_with(MixerPath path, Voice* voices, float* dst, int32_t frames);
void mixer_to_pcm16_with(MixerPath path, int16_t* dst, const float* src, int32_t frames);
