// The mixer's per-frame loops two frames at a time in SSE2 (every x86-64 CPU has it): the same
// double operations per value, in the same order, as the scalar loops of mixer_frames.h.
#include "player/mixer_kernels.h"

#if KORVEX_MIXER_SSE2

#include <emmintrin.h>

#include <cstring>

#include "player/mixer_frames.h"

namespace {

// Values data[index] and data[index + 1] as one 32-bit load, the first in the low half. The
// segment lies inside the buffer, so index + 1 does too.
int32_t load_pair(const int16_t* data, uint64_t p) {
    int32_t pair;
    std::memcpy(&pair, data + (p >> 32), sizeof pair);
    return pair;
}

// The interpolated values of the frames at `p0` and `p1` (fetch_interpolated on each).
__m128d interpolate2(const int16_t* data, uint64_t p0, uint64_t p1) {
    __m128i pairs = _mm_setr_epi32(load_pair(data, p0), load_pair(data, p1), 0, 0);
    // The difference of the two values in integers: exact there as in double.
    __m128i first = _mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16);
    __m128i difference = _mm_sub_epi32(_mm_srai_epi32(pairs, 16), first);
    __m128i fractions = _mm_setr_epi32(static_cast<int32_t>(static_cast<uint32_t>(p0) >> 1),
                                       static_cast<int32_t>(static_cast<uint32_t>(p1) >> 1), 0, 0);
    __m128d weight = _mm_mul_pd(_mm_cvtepi32_pd(fractions), _mm_set1_pd(0x1p-31));
    return _mm_add_pd(_mm_cvtepi32_pd(first), _mm_mul_pd(weight, _mm_cvtepi32_pd(difference)));
}

// add_frame on two frames: value i at gains (left, right) `gains_i`.
void add_frames2(float* out, __m128d values, __m128d gains_0, __m128d gains_1) {
    __m128 sums = _mm_loadu_ps(out);
    __m128d frame_0 = _mm_cvtps_pd(sums);
    __m128d frame_1 = _mm_cvtps_pd(_mm_movehl_ps(sums, sums));
    frame_0 = _mm_add_pd(frame_0, _mm_mul_pd(_mm_unpacklo_pd(values, values), gains_0));
    frame_1 = _mm_add_pd(frame_1, _mm_mul_pd(_mm_unpackhi_pd(values, values), gains_1));
    _mm_storeu_ps(out, _mm_movelh_ps(_mm_cvtpd_ps(frame_0), _mm_cvtpd_ps(frame_1)));
}

SamplePosition constant_sse2(const int16_t* data, uint64_t /*size*/, SamplePosition p,
                             uint64_t step, float* out, uint32_t frames, double gain_left,
                             double gain_right, double odd_left, double odd_right) {
    FramePositions f = frame_positions(p, step);
    __m128d gains = _mm_setr_pd(gain_left, gain_right);
    uint32_t n = 0;
    for (uint64_t at = f.first; n + 2 <= frames; n += 2, at += 2 * f.stride)
        add_frames2(out + 2 * n, interpolate2(data, at, at + f.stride), gains, gains);
    if (n < frames)
        add_frame(out + 2 * n, fetch_interpolated(BufferFetch{data}, frame_fetch_position(f, n)),
                  odd_left, odd_right);
    return frame_position_after(f, frames);
}

SamplePosition ramped_sse2(const int16_t* data, uint64_t /*size*/, SamplePosition p, uint64_t step,
                           float* out, uint32_t frames, double& gain_left, double& gain_right,
                           double increment_left, double increment_right) {
    FramePositions f = frame_positions(p, step);
    // Both running gains side by side: each lane adds its increment once per frame, as the
    // scalar loop does.
    __m128d gains = _mm_setr_pd(gain_left, gain_right);
    __m128d increments = _mm_setr_pd(increment_left, increment_right);
    uint32_t n = 0;
    for (uint64_t at = f.first; n + 2 <= frames; n += 2, at += 2 * f.stride) {
        __m128d gains_0 = gains;
        __m128d gains_1 = _mm_add_pd(gains_0, increments);
        gains = _mm_add_pd(gains_1, increments);
        add_frames2(out + 2 * n, interpolate2(data, at, at + f.stride), gains_0, gains_1);
    }
    if (n < frames) {
        double value = fetch_interpolated(BufferFetch{data}, frame_fetch_position(f, n));
        add_frame(out + 2 * n, value, _mm_cvtsd_f64(gains),
                  _mm_cvtsd_f64(_mm_unpackhi_pd(gains, gains)));
        gains = _mm_add_pd(gains, increments);
    }
    gain_left = _mm_cvtsd_f64(gains);
    gain_right = _mm_cvtsd_f64(_mm_unpackhi_pd(gains, gains));
    return frame_position_after(f, frames);
}

// pcm16_of on four values: maxps returns its second operand when the first is not a number, so
// NaN goes to the low limit as in the scalar test; packs saturates as the clamp does.
__m128i pcm16_of4(__m128 values) {
    values = _mm_max_ps(values, _mm_set1_ps(-40000.0f));
    values = _mm_min_ps(values, _mm_set1_ps(40000.0f));
    __m128i whole = _mm_cvtps_epi32(values); // rounds as lrint does, to nearest even
    return _mm_packs_epi32(whole, whole);
}

void to_pcm16_sse2(int16_t* dst, const float* src, uint32_t count) {
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i low = pcm16_of4(_mm_loadu_ps(src + i));
        __m128i high = pcm16_of4(_mm_loadu_ps(src + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi64(low, high));
    }
    for (; i < count; ++i)
        dst[i] = pcm16_of(src[i]);
}

} // namespace

const MixerKernels MIXER_KERNELS_SSE2 = {constant_sse2, ramped_sse2, to_pcm16_sse2};

#endif
