// The mixer's paths: which kernels are compiled in, which of them this CPU runs, and the
// scalar kernels that every other path must match bit for bit.
#include "player/mixer_kernels.h"

#include <array>

#include "player/mixer_frames.h"

namespace {

// The size goes unused here: frames are fetched through BufferFetch on `data` alone, and the
// shared mix_constant does all the mixing.
SamplePosition constant_scalar(const int16_t* data, uint64_t /*size*/, SamplePosition p,
                               uint64_t step, float* out, uint32_t frames, double gain_left,
                               double gain_right, double odd_left, double odd_right) {
    return mix_constant(BufferFetch{data}, p, step, out, frames, gain_left, gain_right, odd_left,
                        odd_right);
}

// The gains are references handed on to mix_ramped as they are, so whatever it leaves in them
// reaches the caller.
SamplePosition ramped_scalar(const int16_t* data, uint64_t /*size*/, SamplePosition p,
                             uint64_t step, float* out, uint32_t frames, double& gain_left,
                             double& gain_right, double increment_left, double increment_right) {
    return mix_ramped(BufferFetch{data}, p, step, out, frames, gain_left, gain_right,
                      increment_left, increment_right);
}

// One value at a time with pcm16_of, so any count works, including 0.
void to_pcm16_scalar(int16_t* dst, const float* src, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        dst[i] = pcm16_of(src[i]);
}

// Room for all four paths; only the first `count` entries of `paths` are filled.
struct RunnablePaths {
    std::array<MixerPath, 4> paths;
    size_t count;
};

// The list grows from slowest to fastest: scalar always, sse2 when compiled in, avx2 and avx512
// only when compiled in and reported by the CPU. mixer_fastest_kernels relies on this order by
// taking the last entry.
RunnablePaths find_runnable_paths() {
    RunnablePaths found = {{MixerPath::scalar}, 1};
#if KORVEX_MIXER_SSE2
    found.paths[found.count++] = MixerPath::sse2;
#endif
#if KORVEX_MIXER_AVX2 || KORVEX_MIXER_AVX512
    __builtin_cpu_init();
#endif
#if KORVEX_MIXER_AVX2
    if (__builtin_cpu_supports("avx2")) found.paths[found.count++] = MixerPath::avx2;
#endif
#if KORVEX_MIXER_AVX512
    // The AVX-512 path needs all three features; a CPU lacking any of them gets no avx512 entry.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl"))
        found.paths[found.count++] = MixerPath::avx512;
#endif
    return found;
}

} // namespace

const MixerKernels MIXER_KERNELS_SCALAR = {constant_scalar, ramped_scalar, to_pcm16_scalar};

// The span points into a function-local static, so it stays valid for the rest of the program.
std::span<const MixerPath> mixer_paths() {
    // Found once; the CPU does not change under a running program.
    static const RunnablePaths runnable = find_runnable_paths();
    return {runnable.paths.data(), runnable.count};
}

const char* mixer_path_name(MixerPath path) {
    switch (path) {
    case MixerPath::scalar:
        return "scalar";
    case MixerPath::sse2:
        return "sse2";
    case MixerPath::avx2:
        return "avx2";
    case MixerPath::avx512:
        return "avx512";
    }
    // Reached only for a value outside the four named paths.
    return "?";
}

// A path whose kernels are not compiled in falls to the default: asking for avx2 in a build
// without KORVEX_MIXER_AVX2 yields the scalar kernels.
const MixerKernels& mixer_kernels(MixerPath path) {
    switch (path) {
#if KORVEX_MIXER_SSE2
    case MixerPath::sse2:
        return MIXER_KERNELS_SSE2;
#endif
#if KORVEX_MIXER_AVX2
    case MixerPath::avx2:
        return MIXER_KERNELS_AVX2;
#endif
#if KORVEX_MIXER_AVX512
    case MixerPath::avx512:
        return MIXER_KERNELS_AVX512;
#endif
    default:
        return MIXER_KERNELS_SCALAR;
    }
}

const MixerKernels& mixer_fastest_kernels() {
    // The list is never empty, since scalar is always in it; the choice is fixed on the first
    // call.
    static const MixerKernels& fastest = mixer_kernels(mixer_paths().back());
    return fastest;
}
