// The mixer's kernels two frames at a time in SSE2 (every x86-64 CPU has it): the primitives of
// mixer_kernels_body.h on 128-bit vectors.
#include "player/mixer_kernels.h"

#if KORVEX_MIXER_SSE2

#include <emmintrin.h>

#include <cstring>

// SSE2 is the base of x86-64: no attribute needed.
#define KERNEL

namespace {

// Values data[index] and data[index + 1] as one 32-bit load, the first in the low half. The
// segment lies inside the buffer, so index + 1 does too.
int32_t load_pair(const int16_t* data, uint64_t at) {
    int32_t pair;
    std::memcpy(&pair, data + (at >> 32), sizeof pair);
    return pair;
}

// Two frames a chunk; the integers use the lower two of their four lanes.
struct Sse2 {
    static constexpr uint32_t FRAMES = 2;
    static constexpr uint32_t PCM_VALUES = 8;
    static constexpr bool WINDOW_FETCH = false;
    using Ints = __m128i;
    using Values = __m128d;
    // Eight floats as two halves, so that one store takes all eight values.
    struct Floats {
        __m128 low;
        __m128 high;
    };

    static Ints load_pairs(const int16_t* data, const uint64_t at[FRAMES]) {
        return _mm_setr_epi32(load_pair(data, at[0]), load_pair(data, at[1]), 0, 0);
    }
    static Ints low_halves(const uint64_t at[FRAMES]) {
        return _mm_setr_epi32(static_cast<int32_t>(at[0]), static_cast<int32_t>(at[1]), 0, 0);
    }
    static Ints repeat_int(int32_t x) { return _mm_set1_epi32(x); }
    static Ints add_ints(Ints a, Ints b) { return _mm_add_epi32(a, b); }
    static Ints sub_ints(Ints a, Ints b) { return _mm_sub_epi32(a, b); }
    static Ints low_words(Ints x) { return _mm_srai_epi32(_mm_slli_epi32(x, 16), 16); }
    static Ints high_words(Ints x) { return _mm_srai_epi32(x, 16); }
    static Ints halved(Ints x) { return _mm_srli_epi32(x, 1); }

    static Values values_of(Ints x) { return _mm_cvtepi32_pd(x); }
    static Values repeat(double x) { return _mm_set1_pd(x); }
    static Values add(Values a, Values b) { return _mm_add_pd(a, b); }
    static Values mul(Values a, Values b) { return _mm_mul_pd(a, b); }
    static Values even_lanes(Values v) { return _mm_unpacklo_pd(v, v); }
    static Values odd_lanes(Values v) { return _mm_unpackhi_pd(v, v); }
    static Values repeat_pair(double left, double right) { return _mm_setr_pd(left, right); }
    static Values join_pairs(const __m128d g[]) { return g[0]; }

    static void load_sums(const float* out, Values& low, Values& high) {
        __m128 sums = _mm_loadu_ps(out);
        low = _mm_cvtps_pd(sums);
        high = _mm_cvtps_pd(_mm_movehl_ps(sums, sums));
    }
    static void store_sums(float* out, Values low, Values high) {
        _mm_storeu_ps(out, _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)));
    }

    static Floats load_floats(const float* src) {
        return {_mm_loadu_ps(src), _mm_loadu_ps(src + 4)};
    }
    static Floats max_floats(Floats x, float limit) {
        return {_mm_max_ps(x.low, _mm_set1_ps(limit)), _mm_max_ps(x.high, _mm_set1_ps(limit))};
    }
    static Floats min_floats(Floats x, float limit) {
        return {_mm_min_ps(x.low, _mm_set1_ps(limit)), _mm_min_ps(x.high, _mm_set1_ps(limit))};
    }
    static void store_pcm16(int16_t* dst, Floats x) {
        __m128i whole = _mm_packs_epi32(_mm_cvtps_epi32(x.low), _mm_cvtps_epi32(x.high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), whole);
    }
};

} // namespace

#include "player/mixer_kernels_body.h"

const MixerKernels MIXER_KERNELS_SSE2 = kernels_of<Sse2>();

#endif
