// The mixer's kernels four frames at a time in AVX2: the primitives of mixer_kernels_body.h on
// 256-bit vectors. Only the functions marked KERNEL use AVX2; the dispatch calls them only on a
// CPU that has it.
#include "player/mixer_kernels.h"

#if KORVEX_MIXER_AVX2

#include <immintrin.h>

#include <cstring>

// No FMA among the target's features: a multiply and an add stay two roundings.
#define KERNEL __attribute__((target("avx2")))

namespace {

// Values data[index] and data[index + 1] as one 32-bit load, the first in the low half. The
// segment lies inside the buffer, so index + 1 does too.
int32_t load_pair(const int16_t* data, uint64_t at) {
    int32_t pair;
    std::memcpy(&pair, data + (at >> 32), sizeof pair);
    return pair;
}

// Four frames a chunk. Value pairs come by four loads: a gather, or picking the values out of
// one load as the AVX-512 kernels do, came out slower on the AMD Zen 4 this was measured on.
struct Avx2 {
    static constexpr uint32_t FRAMES = 4;
    static constexpr uint32_t PCM_VALUES = 8;
    static constexpr bool WINDOW_FETCH = false;
    using Ints = __m128i;
    using Values = __m256d;
    using Floats = __m256;

    static KERNEL Ints load_pairs(const int16_t* data, const uint64_t at[FRAMES]) {
        return _mm_setr_epi32(load_pair(data, at[0]), load_pair(data, at[1]),
                              load_pair(data, at[2]), load_pair(data, at[3]));
    }
    static KERNEL Ints low_halves(const uint64_t at[FRAMES]) {
        return _mm_setr_epi32(static_cast<int32_t>(at[0]), static_cast<int32_t>(at[1]),
                              static_cast<int32_t>(at[2]), static_cast<int32_t>(at[3]));
    }
    static KERNEL Ints repeat_int(int32_t x) { return _mm_set1_epi32(x); }
    static KERNEL Ints add_ints(Ints a, Ints b) { return _mm_add_epi32(a, b); }
    static KERNEL Ints sub_ints(Ints a, Ints b) { return _mm_sub_epi32(a, b); }
    static KERNEL Ints low_words(Ints x) { return _mm_srai_epi32(_mm_slli_epi32(x, 16), 16); }
    static KERNEL Ints high_words(Ints x) { return _mm_srai_epi32(x, 16); }
    static KERNEL Ints halved(Ints x) { return _mm_srli_epi32(x, 1); }

    static KERNEL Values values_of(Ints x) { return _mm256_cvtepi32_pd(x); }
    static KERNEL Values repeat(double x) { return _mm256_set1_pd(x); }
    static KERNEL Values add(Values a, Values b) { return _mm256_add_pd(a, b); }
    static KERNEL Values mul(Values a, Values b) { return _mm256_mul_pd(a, b); }
    static KERNEL Values even_lanes(Values v) { return _mm256_movedup_pd(v); }
    static KERNEL Values odd_lanes(Values v) { return _mm256_permute_pd(v, 0xF); }
    static KERNEL Values repeat_pair(double left, double right) {
        return _mm256_setr_pd(left, right, left, right);
    }
    static KERNEL Values join_pairs(const __m128d g[]) { return _mm256_set_m128d(g[1], g[0]); }

    static KERNEL void load_sums(const float* out, Values& low, Values& high) {
        low = _mm256_cvtps_pd(_mm_loadu_ps(out));
        high = _mm256_cvtps_pd(_mm_loadu_ps(out + 4));
    }
    static KERNEL void store_sums(float* out, Values low, Values high) {
        _mm_storeu_ps(out, _mm256_cvtpd_ps(low));
        _mm_storeu_ps(out + 4, _mm256_cvtpd_ps(high));
    }

    static KERNEL Floats load_floats(const float* src) { return _mm256_loadu_ps(src); }
    static KERNEL Floats max_floats(Floats x, float limit) {
        return _mm256_max_ps(x, _mm256_set1_ps(limit));
    }
    static KERNEL Floats min_floats(Floats x, float limit) {
        return _mm256_min_ps(x, _mm256_set1_ps(limit));
    }
    static KERNEL void store_pcm16(int16_t* dst, Floats x) {
        __m256i whole = _mm256_cvtps_epi32(x);
        __m128i narrow =
            _mm_packs_epi32(_mm256_castsi256_si128(whole), _mm256_extracti128_si256(whole, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), narrow);
    }
};

} // namespace

#include "player/mixer_kernels_body.h"

const MixerKernels MIXER_KERNELS_AVX2 = kernels_of<Avx2>();

#endif
