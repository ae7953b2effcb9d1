// The mixer's per-frame loops as one table per instruction set: the scalar loops of
// mixer_frames.h and, on x86-64, the same operations on several frames at once.
#pragma once

#include <cstdint>

#include "player/mixer.h"
#include "replay/sample_position.h"

// x86-64 under GCC or clang: SSE2 is always there, wider paths are chosen at run time. Under
// mingw-w64 the wider paths stay out: GCC cannot align the Windows x64 stack to 32 bytes, and a
// spilled 256-bit value would fault. A build for size (KORVEX_MIXER_SCALAR_ONLY) keeps only the
// scalar path, which gives the same bits.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(KORVEX_MIXER_SCALAR_ONLY)
#define KORVEX_MIXER_SSE2 1
#if !defined(_WIN32)
#define KORVEX_MIXER_AVX2 1
#define KORVEX_MIXER_AVX512 1
#endif
#endif

// The loops over one segment whose fetches all lie inside the sample's buffer of `size` values
// (see mix_constant and mix_ramped), and PCM conversion (see mixer_to_pcm16).
struct MixerKernels {
    SamplePosition (*constant)(const int16_t* data, uint64_t size, SamplePosition p, uint64_t step,
                               float* out, uint32_t frames, double gain_left, double gain_right,
                               double odd_left, double odd_right);
    SamplePosition (*ramped)(const int16_t* data, uint64_t size, SamplePosition p, uint64_t step,
                             float* out, uint32_t frames, double& gain_left, double& gain_right,
                             double increment_left, double increment_right);
    void (*to_pcm16)(int16_t* dst, const float* src, uint32_t count);
};

extern const MixerKernels MIXER_KERNELS_SCALAR;
#if KORVEX_MIXER_SSE2
extern const MixerKernels MIXER_KERNELS_SSE2;
#endif
#if KORVEX_MIXER_AVX2
extern const MixerKernels MIXER_KERNELS_AVX2;
#endif
#if KORVEX_MIXER_AVX512
extern const MixerKernels MIXER_KERNELS_AVX512;
#endif

// The kernels of a path of mixer_paths() (a path not compiled in gets the scalar kernels).
const MixerKernels& mixer_kernels(MixerPath path);

// The kernels of the widest path this CPU runs.
const MixerKernels& mixer_fastest_kernels();
