// The mixer's kernels eight frames at a time in AVX-512 (foundation, byte-and-word and 256-bit
// forms): the primitives of mixer_kernels_body.h on 512-bit vectors, and the window fetch. Only
// the functions marked KERNEL use AVX-512; the dispatch calls them only on a CPU that has it.
#include "player/mixer_kernels.h"

#if KORVEX_MIXER_AVX512

// GCC 12's intrinsics leave the unused parts of some vectors undefined on purpose, which its
// uninitialized-value warning takes for a fault.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <cstring>

// -ffp-contract=off keeps every multiply and add two roundings here too, though the foundation
// set has fused forms.
#define KERNEL __attribute__((target("avx512f,avx512bw,avx512vl")))

namespace {

// Values data[index] and data[index + 1] as one 32-bit load, the first in the low half.
int32_t load_pair(const int16_t* data, uint64_t at) {
    int32_t pair;
    std::memcpy(&pair, data + (at >> 32), sizeof pair);
    return pair;
}

// Eight frames a chunk.
struct Avx512 {
    static constexpr uint32_t FRAMES = 8;
    static constexpr uint32_t PCM_VALUES = 16;
    static constexpr bool WINDOW_FETCH = true;
    // Eight frames less than two values apart span at most 15 values.
    static constexpr uint64_t WINDOW_VALUES = 16;
    using Ints = __m256i;
    using Values = __m512d;
    using Floats = __m512;

    static KERNEL Ints load_pairs(const int16_t* data, const uint64_t at[FRAMES]) {
        return _mm256_setr_epi32(load_pair(data, at[0]), load_pair(data, at[1]),
                                 load_pair(data, at[2]), load_pair(data, at[3]),
                                 load_pair(data, at[4]), load_pair(data, at[5]),
                                 load_pair(data, at[6]), load_pair(data, at[7]));
    }
    static KERNEL Ints low_halves(const uint64_t at[FRAMES]) {
        return _mm512_cvtepi64_epi32(_mm512_loadu_si512(at));
    }
    static KERNEL Ints load_ints(const int32_t x[FRAMES]) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x));
    }
    // The value pairs from the 16 values at `window`: the words each lane names, moved to the
    // next value where its fraction carried past 2^32 (came out below the distance added).
    static KERNEL Ints window_pairs(const int16_t* window, Ints words, Ints fractions,
                                    Ints distance_low) {
        __mmask8 carry = _mm256_cmplt_epu32_mask(fractions, distance_low);
        words = _mm256_mask_add_epi32(words, carry, words, _mm256_set1_epi32(0x10001));
        return _mm256_permutexvar_epi16(
            words, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window)));
    }
    static KERNEL Ints repeat_int(int32_t x) { return _mm256_set1_epi32(x); }
    static KERNEL Ints add_ints(Ints a, Ints b) { return _mm256_add_epi32(a, b); }
    static KERNEL Ints sub_ints(Ints a, Ints b) { return _mm256_sub_epi32(a, b); }
    static KERNEL Ints low_words(Ints x) { return _mm256_srai_epi32(_mm256_slli_epi32(x, 16), 16); }
    static KERNEL Ints high_words(Ints x) { return _mm256_srai_epi32(x, 16); }
    static KERNEL Ints halved(Ints x) { return _mm256_srli_epi32(x, 1); }

    static KERNEL Values values_of(Ints x) { return _mm512_cvtepi32_pd(x); }
    static KERNEL Values repeat(double x) { return _mm512_set1_pd(x); }
    static KERNEL Values add(Values a, Values b) { return _mm512_add_pd(a, b); }
    static KERNEL Values mul(Values a, Values b) { return _mm512_mul_pd(a, b); }
    static KERNEL Values even_lanes(Values v) { return _mm512_movedup_pd(v); }
    static KERNEL Values odd_lanes(Values v) { return _mm512_permute_pd(v, 0xFF); }
    static KERNEL Values repeat_pair(double left, double right) {
        return _mm512_setr_pd(left, right, left, right, left, right, left, right);
    }
    static KERNEL Values join_pairs(const __m128d g[]) {
        return _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_set_m128d(g[1], g[0])),
                                  _mm256_set_m128d(g[3], g[2]), 1);
    }

    static KERNEL void load_sums(const float* out, Values& low, Values& high) {
        low = _mm512_cvtps_pd(_mm256_loadu_ps(out));
        high = _mm512_cvtps_pd(_mm256_loadu_ps(out + 8));
    }
    static KERNEL void store_sums(float* out, Values low, Values high) {
        _mm256_storeu_ps(out, _mm512_cvtpd_ps(low));
        _mm256_storeu_ps(out + 8, _mm512_cvtpd_ps(high));
    }

    static KERNEL Floats load_floats(const float* src) { return _mm512_loadu_ps(src); }
    static KERNEL Floats max_floats(Floats x, float limit) {
        return _mm512_max_ps(x, _mm512_set1_ps(limit));
    }
    static KERNEL Floats min_floats(Floats x, float limit) {
        return _mm512_min_ps(x, _mm512_set1_ps(limit));
    }
    static KERNEL void store_pcm16(int16_t* dst, Floats x) {
        __m512i whole = _mm512_cvtps_epi32(x);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm512_cvtsepi32_epi16(whole));
    }
};

} // namespace

#include "player/mixer_kernels_body.h"

const MixerKernels MIXER_KERNELS_AVX512 = kernels_of<Avx512>();

#endif
