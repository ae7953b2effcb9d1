// The mixer's per-frame loops four frames at a time in AVX2: the same double operations per
// value, in the same order, as the scalar loops of mixer_frames.h. Only the functions marked
// KERNEL use AVX2; the dispatch calls them only on a CPU that has it.
#include "player/mixer_kernels.h"

#if KORVEX_MIXER_AVX2

#include <immintrin.h>

#include <cstring>

#include "player/mixer_frames.h"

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

// The value pairs of the frames at the four positions, four loads. (A gather, or picking the
// values out of one load as the AVX-512 kernels do, came out slower on the AMD Zen 4 this was
// measured on.)
KERNEL __m128i loaded_pairs(const int16_t* data, const uint64_t at[4]) {
    return _mm_setr_epi32(load_pair(data, at[0]), load_pair(data, at[1]), load_pair(data, at[2]),
                          load_pair(data, at[3]));
}

// A segment's fetch positions, four frames at a time, and the low 32 bits of each side by side
// (adding the advance modulo 2^32 gives the low 32 bits of the 64-bit sums).
struct Positions4 {
    uint64_t at[4];
    __m128i fractions;
};

KERNEL Positions4 first_positions(const FramePositions& f) {
    Positions4 q;
    for (uint32_t k = 0; k < 4; ++k)
        q.at[k] = frame_fetch_position(f, k).value;
    q.fractions = _mm_setr_epi32(static_cast<int32_t>(q.at[0]), static_cast<int32_t>(q.at[1]),
                                 static_cast<int32_t>(q.at[2]), static_cast<int32_t>(q.at[3]));
    return q;
}

// fetch_interpolated on four frames: their value pairs and the fractions of their positions.
// The difference of the two values is taken in integers: it is exact there as in double, and
// saves a conversion.
KERNEL __m256d interpolate4(__m128i pairs, __m128i fractions) {
    __m128i first = _mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16);
    __m128i difference = _mm_sub_epi32(_mm_srai_epi32(pairs, 16), first);
    __m256d weight =
        _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_srli_epi32(fractions, 1)), _mm256_set1_pd(0x1p-31));
    return _mm256_add_pd(_mm256_cvtepi32_pd(first),
                         _mm256_mul_pd(weight, _mm256_cvtepi32_pd(difference)));
}

// add_frame on four frames: the values at gains (left, right, left, right) of frames 0-1 in
// `gains_01` and of frames 2-3 in `gains_23`.
KERNEL void add_frames4(float* out, __m256d values, __m256d gains_01, __m256d gains_23) {
    __m256d frames_01 = _mm256_cvtps_pd(_mm_loadu_ps(out));
    __m256d frames_23 = _mm256_cvtps_pd(_mm_loadu_ps(out + 4));
    __m256d values_01 = _mm256_permute4x64_pd(values, 0x50); // v0 v0 v1 v1
    __m256d values_23 = _mm256_permute4x64_pd(values, 0xFA); // v2 v2 v3 v3
    frames_01 = _mm256_add_pd(frames_01, _mm256_mul_pd(values_01, gains_01));
    frames_23 = _mm256_add_pd(frames_23, _mm256_mul_pd(values_23, gains_23));
    _mm_storeu_ps(out, _mm256_cvtpd_ps(frames_01));
    _mm_storeu_ps(out + 4, _mm256_cvtpd_ps(frames_23));
}

// The same gains on every frame.
struct ConstantGains {
    __m256d pairs;
    KERNEL void next4(__m256d& gains_01, __m256d& gains_23) { gains_01 = gains_23 = pairs; }
};

// Both running gains side by side, each lane adding its increment once per frame as the scalar
// loop does: the running sums stay one chain of additions.
struct RunningGains {
    __m128d gains;
    __m128d increments;
    KERNEL void next4(__m256d& gains_01, __m256d& gains_23) {
        __m128d g0 = gains;
        __m128d g1 = _mm_add_pd(g0, increments);
        __m128d g2 = _mm_add_pd(g1, increments);
        __m128d g3 = _mm_add_pd(g2, increments);
        gains = _mm_add_pd(g3, increments);
        gains_01 = _mm256_set_m128d(g1, g0);
        gains_23 = _mm256_set_m128d(g3, g2);
    }
};

// Mixes frames 0 to 4k - 1 of the segment, for the largest 4k <= `frames`; returns 4k.
template <class Gains>
KERNEL uint32_t mix_fours(const int16_t* data, const FramePositions& f, float* out, uint32_t frames,
                          Gains& gains) {
    Positions4 q = first_positions(f);
    __m128i fraction_advance = _mm_set1_epi32(static_cast<int32_t>(4 * f.stride));
    uint32_t n = 0;
    for (; n + 4 <= frames; n += 4) {
        __m256d gains_01;
        __m256d gains_23;
        gains.next4(gains_01, gains_23);
        add_frames4(out + 2 * n, interpolate4(loaded_pairs(data, q.at), q.fractions), gains_01,
                    gains_23);
        for (uint64_t& at : q.at)
            at += 4 * f.stride;
        q.fractions = _mm_add_epi32(q.fractions, fraction_advance);
    }
    return n;
}

KERNEL SamplePosition constant_avx2(const int16_t* data, uint64_t /*size*/, SamplePosition p,
                                    uint64_t step, float* out, uint32_t frames, double gain_left,
                                    double gain_right, double odd_left, double odd_right) {
    FramePositions f = frame_positions(p, step);
    ConstantGains gains = {_mm256_setr_pd(gain_left, gain_right, gain_left, gain_right)};
    // The odd last frame has gains of its own.
    uint32_t paired = frames & ~1u;
    uint32_t n = mix_fours(data, f, out, paired, gains);
    for (; n < frames; ++n) {
        double value = fetch_interpolated(BufferFetch{data}, frame_fetch_position(f, n));
        if (n < paired)
            add_frame(out + 2 * n, value, gain_left, gain_right);
        else
            add_frame(out + 2 * n, value, odd_left, odd_right);
    }
    return frame_position_after(f, frames);
}

KERNEL SamplePosition ramped_avx2(const int16_t* data, uint64_t /*size*/, SamplePosition p,
                                  uint64_t step, float* out, uint32_t frames, double& gain_left,
                                  double& gain_right, double increment_left,
                                  double increment_right) {
    FramePositions f = frame_positions(p, step);
    RunningGains gains = {_mm_setr_pd(gain_left, gain_right),
                          _mm_setr_pd(increment_left, increment_right)};
    uint32_t n = mix_fours(data, f, out, frames, gains);
    double left = _mm_cvtsd_f64(gains.gains);
    double right = _mm_cvtsd_f64(_mm_unpackhi_pd(gains.gains, gains.gains));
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

// pcm16_of on eight values: maxps returns its second operand when the first is not a number, so
// NaN goes to the low limit as in the scalar test; packs saturates as the clamp does.
KERNEL __m128i pcm16_of8(__m256 values) {
    values = _mm256_max_ps(values, _mm256_set1_ps(-40000.0f));
    values = _mm256_min_ps(values, _mm256_set1_ps(40000.0f));
    __m256i whole = _mm256_cvtps_epi32(values); // rounds as lrint does, to nearest even
    return _mm_packs_epi32(_mm256_castsi256_si128(whole), _mm256_extracti128_si256(whole, 1));
}

KERNEL void to_pcm16_avx2(int16_t* dst, const float* src, uint32_t count) {
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), pcm16_of8(_mm256_loadu_ps(src + i)));
    for (; i < count; ++i)
        dst[i] = pcm16_of(src[i]);
}

} // namespace

const MixerKernels MIXER_KERNELS_AVX2 = {constant_avx2, ramped_avx2, to_pcm16_avx2};

#endif
