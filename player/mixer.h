// The software mixer: adds the playing voices into a stereo float buffer and turns it into PCM.
#pragma once

#include <cstdint>
#include <span>

struct Voice;

// How a voice's value between two sample frames is found: the frame it lies in, a straight
// line between the frames either side, or a Catmull-Rom cubic through the four frames around
// it (the one before, the two either side, the one after).
enum class Interpolation : uint8_t { none, linear, cubic };

// What a playback may change about the mix.
struct MixerControls {
    Interpolation interpolation = Interpolation::linear;
    // Each tracker channel's gain, MAX_CHANNELS of them (voices i and i + 32 play channel i's
    // notes), or null for all 1. A voice at gain 1 is mixed straight into the output, exactly as
    // without controls; at any other gain it is mixed into `scratch` and added from there times
    // its gain (0: not at all, yet it moves on as if heard).
    const float* channel_gains = nullptr;
    float* scratch = nullptr; // room for as many frames as are mixed; needed with channel gains
};

// Adds voices 0..63 of `voices` into `frames` stereo frames of `dst` (interleaved floats,
// channel 0 first) and advances them by that many frames. Does nothing when `frames` <= 0.
void mixer_mix(Voice* voices, float* dst, int32_t frames, const MixerControls& controls = {});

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
void mixer_mix_with(MixerPath path, Voice* voices, float* dst, int32_t frames,
                    const MixerControls& controls = {});
void mixer_to_pcm16_with(MixerPath path, int16_t* dst, const float* src, int32_t frames);
