// The mixer's per-frame loops eight frames at a time in AVX-512 (the foundation set): the same
// double operations per value, in the same order, as the scalar loops of mixer_frames.h. Only
// the functions marked KERNEL use AVX-512; the dispatch calls them only on a CPU that has it.
#include "player/mixer_kernels.h"

#if KORVEX_MIXER_AVX512

// GCC 12's intrinsics leave the unused parts of some vectors undefined on purpose, which its
// uninitialized-value warning takes for a fault.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <cstring>

#include "player/mixer_frames.h"

// -ffp-contract=off keeps every multiply and add two roundings here too, though the foundation
// set has fused forms.
#define KERNEL __attribute__((target("avx512f")))

namespace {

// Eight consecutive frames' fetch positions. The whole frames index the loads; the fractions'
// low 32 bits sit side by side, where adding the advance modulo 2^32 gives the low 32 bits of
// the 64-bit sums.
struct Positions8 {
    uint64_t at[8];
    __m256i fractions;
};

KERNEL Positions8 first_positions(const FramePositions& f) {
    Positions8 q;
    int32_t fractions[8];
    for (uint32_t k = 0; k < 8; ++k) {
        q.at[k] = frame_fetch_position(f, k).value;
        fractions[k] = static_cast<int32_t>(q.at[k]);
    }
    q.fractions = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fractions));
    return q;
}

KERNEL void advance(Positions8& q, uint64_t by) {
    for (uint64_t& at : q.at)
        at += by;
    q.fractions = _mm256_add_epi32(q.fractions, _mm256_set1_epi32(static_cast<int32_t>(by)));
}

// Values data[index] and data[index + 1] as one 32-bit load, the first in the low half. The
// segment lies inside the buffer, so index + 1 does too. (Eight loads beat a gather here.)
KERNEL int32_t load_pair(const int16_t* data, uint64_t at) {
    int32_t pair;
    std::memcpy(&pair, data + (at >> 32), sizeof pair);
    return pair;
}

// The interpolated values of the eight frames (fetch_interpolated on each).
KERNEL __m512d interpolate8(const int16_t* data, const Positions8& q) {
    __m256i pairs = _mm256_setr_epi32(load_pair(data, q.at[0]), load_pair(data, q.at[1]),
                                      load_pair(data, q.at[2]), load_pair(data, q.at[3]),
                                      load_pair(data, q.at[4]), load_pair(data, q.at[5]),
                                      load_pair(data, q.at[6]), load_pair(data, q.at[7]));
    __m512d s0 = _mm512_cvtepi32_pd(_mm256_srai_epi32(_mm256_slli_epi32(pairs, 16), 16));
    __m512d s1 = _mm512_cvtepi32_pd(_mm256_srai_epi32(pairs, 16));
    __m512d weight = _mm512_mul_pd(_mm512_cvtepi32_pd(_mm256_srli_epi32(q.fractions, 1)),
                                   _mm512_set1_pd(0x1p-31));
    return _mm512_add_pd(s0, _mm512_mul_pd(weight, _mm512_sub_pd(s1, s0)));
}

// add_frame on eight frames: the values at gains (left, right, ...) of frames 0-3 in
// `gains_low` and of frames 4-7 in `gains_high`.
KERNEL void add_frames8(float* out, __m512d values, __m512d gains_low, __m512d gains_high) {
    __m512 sums = _mm512_loadu_ps(out);
    __m512d frames_low = _mm512_cvtps_pd(_mm512_castps512_ps256(sums));
    __m512d frames_high =
        _mm512_cvtps_pd(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(sums), 1)));
    __m512d values_low = _mm512_permutexvar_pd(_mm512_setr_epi64(0, 0, 1, 1, 2, 2, 3, 3), values);
    __m512d values_high = _mm512_permutexvar_pd(_mm512_setr_epi64(4, 4, 5, 5, 6, 6, 7, 7), values);
    frames_low = _mm512_add_pd(frames_low, _mm512_mul_pd(values_low, gains_low));
    frames_high = _mm512_add_pd(frames_high, _mm512_mul_pd(values_high, gains_high));
    _mm256_storeu_ps(out, _mm512_cvtpd_ps(frames_low));
    _mm256_storeu_ps(out + 8, _mm512_cvtpd_ps(frames_high));
}

// Four gain pairs (left, right) as one vector, the first in the lowest lanes.
KERNEL __m512d join_gains(__m128d g0, __m128d g1, __m128d g2, __m128d g3) {
    return _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_set_m128d(g1, g0)),
                              _mm256_set_m128d(g3, g2), 1);
}

KERNEL SamplePosition constant_avx512(const int16_t* data, SamplePosition p, uint64_t step,
                                      float* out, uint32_t frames, double gain_left,
                                      double gain_right, double odd_left, double odd_right) {
    FramePositions f = frame_positions(p, step);
    __m512d gains = _mm512_setr_pd(gain_left, gain_right, gain_left, gain_right, gain_left,
                                   gain_right, gain_left, gain_right);
    Positions8 positions = first_positions(f);
    // The odd last frame has gains of its own.
    uint32_t paired = frames & ~1u;
    uint32_t n = 0;
    for (; n + 8 <= paired; n += 8) {
        add_frames8(out + 2 * n, interpolate8(data, positions), gains, gains);
        advance(positions, 8 * f.stride);
    }
    for (; n < frames; ++n) {
        double value = fetch_interpolated(BufferFetch{data}, frame_fetch_position(f, n));
        if (n < paired)
            add_frame(out + 2 * n, value, gain_left, gain_right);
        else
            add_frame(out + 2 * n, value, odd_left, odd_right);
    }
    return frame_position_after(f, frames);
}

KERNEL SamplePosition ramped_avx512(const int16_t* data, SamplePosition p, uint64_t step,
                                    float* out, uint32_t frames, double& gain_left,
                                    double& gain_right, double increment_left,
                                    double increment_right) {
    FramePositions f = frame_positions(p, step);
    Positions8 positions = first_positions(f);
    // Both running gains side by side, each lane adding its increment once per frame as the
    // scalar loop does: the running sums stay one chain of additions.
    __m128d gains = _mm_setr_pd(gain_left, gain_right);
    __m128d increments = _mm_setr_pd(increment_left, increment_right);
    uint32_t n = 0;
    for (; n + 8 <= frames; n += 8) {
        __m128d g[8];
        g[0] = gains;
        for (int k = 1; k < 8; ++k)
            g[k] = _mm_add_pd(g[k - 1], increments);
        gains = _mm_add_pd(g[7], increments);
        add_frames8(out + 2 * n, interpolate8(data, positions), join_gains(g[0], g[1], g[2], g[3]),
                    join_gains(g[4], g[5], g[6], g[7]));
        advance(positions, 8 * f.stride);
    }
    double left = _mm_cvtsd_f64(gains);
    double right = _mm_cvtsd_f64(_mm_unpackhi_pd(gains, gains));
    for (; n < frames; ++n) {
        add_frame(out + 2 * n, fetch_interpolated(BufferFetch{data}, frame_fetch_position(f, n)),
                  left, right);
        left += increment_left;
        right += increment_right;
    }
    gain_left = left;
    gain_right = right;
    return frame_position_after(f, frames);
}

// pcm16_of on sixteen values: maxps returns its second operand when the first is not a number,
// so NaN goes to the low limit as in the scalar test; the narrowing saturates as the clamp does.
KERNEL void to_pcm16_avx512(int16_t* dst, const float* src, uint32_t count) {
    uint32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m512 values = _mm512_max_ps(_mm512_loadu_ps(src + i), _mm512_set1_ps(-40000.0f));
        values = _mm512_min_ps(values, _mm512_set1_ps(40000.0f));
        __m512i whole = _mm512_cvtps_epi32(values); // rounds as lrint does, to nearest even
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm512_cvtsepi32_epi16(whole));
    }
    for (; i < count; ++i)
        dst[i] = pcm16_of(src[i]);
}

} // namespace

const MixerKernels MIXER_KERNELS_AVX512 = {constant_avx512, ramped_avx512, to_pcm16_avx512};

#endif
