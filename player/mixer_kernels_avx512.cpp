// The mixer's per-frame loops eight frames at a time in AVX-512 (foundation, byte-and-word and
// 256-bit forms): the same double operations per value, in the same order, as the scalar loops
// of mixer_frames.h. Only the functions marked KERNEL use AVX-512; the dispatch calls them only
// on a CPU that has it.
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

#include "player/mixer_frames.h"

// -ffp-contract=off keeps every multiply and add two roundings here too, though the foundation
// set has fused forms.
#define KERNEL __attribute__((target("avx512f,avx512bw,avx512vl")))

namespace {

// Values the window fetch loads at once: eight frames less than two values apart span at most
// 15 of them.
constexpr uint64_t WINDOW_VALUES = 16;

// The frame of a chunk that each of the eight lanes carries: frames 0-3 in the even lanes and
// 4-7 in the odd ones, so that add_frames8 can pair each value with itself within 128-bit lanes.
// Frame 0 stays in lane 0 and frame 7 in lane 7.
constexpr uint32_t LANE_FRAME[8] = {0, 4, 1, 5, 2, 6, 3, 7};

// Whether the frames lie less than two values apart, so that the window fetch can serve them.
bool within_window(const FramePositions& f) {
    int64_t stride = static_cast<int64_t>(f.stride); // negative for a voice moving backward
    return stride > -(int64_t{2} << 32) && stride < (int64_t{2} << 32);
}

// Values data[index] and data[index + 1] as one 32-bit load, the first in the low half.
int32_t load_pair(const int16_t* data, uint64_t at) {
    int32_t pair;
    std::memcpy(&pair, data + (at >> 32), sizeof pair);
    return pair;
}

// The value pairs of the frames at the eight positions, eight loads.
KERNEL __m256i loaded_pairs(const int16_t* data, const uint64_t at[8]) {
    return _mm256_setr_epi32(load_pair(data, at[0]), load_pair(data, at[1]), load_pair(data, at[2]),
                             load_pair(data, at[3]), load_pair(data, at[4]), load_pair(data, at[5]),
                             load_pair(data, at[6]), load_pair(data, at[7]));
}

// The window fetch. Within a chunk of eight frames, frame k lies D_k = (k - b) * stride past
// the frame b with the lowest index (b is 0 moving forward, 7 moving backward), a distance that
// is the same for every chunk: with r the lowest frame's fraction, frame k's value lies
// (D_k >> 32) + carry values past the lowest frame's, where carry is 1 when r + (D_k mod 2^32)
// passes 2^32, and that sum modulo 2^32 is frame k's fraction.
struct Window8 {
    // Per lane, for the frame k the lane carries (LANE_FRAME):
    __m256i distance_low; // D_k mod 2^32
    __m256i words;        // (D_k >> 32) and (D_k >> 32) + 1, the words vpermw takes
};

KERNEL Window8 window_of(const FramePositions& f) {
    uint64_t lowest = static_cast<int64_t>(f.stride) < 0 ? 7 : 0;
    int32_t low[8];
    int32_t words[8];
    for (uint64_t k = 0; k < 8; ++k) {
        uint64_t frame = LANE_FRAME[k];
        uint64_t distance = (frame - lowest) * f.stride; // not negative: both factors share a sign
        uint32_t offset = static_cast<uint32_t>(distance >> 32);
        low[k] = static_cast<int32_t>(static_cast<uint32_t>(distance));
        words[k] = static_cast<int32_t>(offset | (offset + 1) << 16);
    }
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(low)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words))};
}

// The value pairs of a chunk from the 16 values from the lowest frame's on (`window`), and the
// chunk's fractions, given the lowest frame's fraction.
KERNEL __m256i window_pairs(const Window8& w, const int16_t* window, uint32_t lowest_fraction,
                            __m256i& fractions) {
    fractions =
        _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(lowest_fraction)), w.distance_low);
    __mmask8 carry = _mm256_cmplt_epu32_mask(fractions, w.distance_low);
    __m256i words = _mm256_mask_add_epi32(w.words, carry, w.words, _mm256_set1_epi32(0x10001));
    return _mm256_permutexvar_epi16(words,
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window)));
}

// A segment's fetch positions, eight frames at a time in lane order, and the low 32 bits of each
// side by side (adding the advance modulo 2^32 gives the low 32 bits of the 64-bit sums).
struct Positions8 {
    uint64_t at[8];
    __m256i fractions;
};

KERNEL Positions8 first_positions(const FramePositions& f) {
    Positions8 q;
    for (uint32_t k = 0; k < 8; ++k)
        q.at[k] = frame_fetch_position(f, LANE_FRAME[k]).value;
    q.fractions = _mm512_cvtepi64_epi32(_mm512_loadu_si512(q.at));
    return q;
}

// fetch_interpolated on eight frames: their value pairs and the fractions of their positions.
// The difference of the two values is taken in integers: it is exact there as in double, and
// saves a conversion.
KERNEL __m512d interpolate8(__m256i pairs, __m256i fractions) {
    __m256i first = _mm256_srai_epi32(_mm256_slli_epi32(pairs, 16), 16);
    __m256i difference = _mm256_sub_epi32(_mm256_srai_epi32(pairs, 16), first);
    __m512d weight =
        _mm512_mul_pd(_mm512_cvtepi32_pd(_mm256_srli_epi32(fractions, 1)), _mm512_set1_pd(0x1p-31));
    return _mm512_add_pd(_mm512_cvtepi32_pd(first),
                         _mm512_mul_pd(weight, _mm512_cvtepi32_pd(difference)));
}

// add_frame on eight frames, their values in lane order (see LANE_FRAME): the values at gains
// (left, right, ...) of frames 0-3 in `gains_low` and of frames 4-7 in `gains_high`. The lane
// order lets both halves take their values from within 128-bit lanes.
KERNEL void add_frames8(float* out, __m512d values, __m512d gains_low, __m512d gains_high) {
    __m512d frames_low = _mm512_cvtps_pd(_mm256_loadu_ps(out));
    __m512d frames_high = _mm512_cvtps_pd(_mm256_loadu_ps(out + 8));
    __m512d values_low = _mm512_movedup_pd(values);         // frames 0 0 1 1 2 2 3 3
    __m512d values_high = _mm512_permute_pd(values, 0xFF);  // frames 4 4 5 5 6 6 7 7
    frames_low = _mm512_add_pd(frames_low, _mm512_mul_pd(values_low, gains_low));
    frames_high = _mm512_add_pd(frames_high, _mm512_mul_pd(values_high, gains_high));
    _mm256_storeu_ps(out, _mm512_cvtpd_ps(frames_low));
    _mm256_storeu_ps(out + 8, _mm512_cvtpd_ps(frames_high));
}

// The same gains on every frame.
struct ConstantGains {
    __m512d pairs;
    KERNEL void next8(__m512d& low, __m512d& high) { low = high = pairs; }
};

// Both running gains side by side, each lane adding its increment once per frame as the scalar
// loop does: the running sums stay one chain of additions.
struct RunningGains {
    __m128d gains;
    __m128d increments;
    KERNEL void next8(__m512d& low, __m512d& high) {
        __m128d g[8];
        g[0] = gains;
        for (int k = 1; k < 8; ++k)
            g[k] = _mm_add_pd(g[k - 1], increments);
        gains = _mm_add_pd(g[7], increments);
        low = _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_set_m128d(g[1], g[0])),
                                 _mm256_set_m128d(g[3], g[2]), 1);
        high = _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_set_m128d(g[5], g[4])),
                                  _mm256_set_m128d(g[7], g[6]), 1);
    }
};

// Mixes frames 0 to 8k - 1 of the segment, for the largest 8k <= `frames`; returns 8k.
template <class Gains>
KERNEL uint32_t mix_eights(const int16_t* data, uint64_t size, const FramePositions& f, float* out,
                           uint32_t frames, Gains& gains) {
    Positions8 q = first_positions(f);
    __m256i fraction_advance = _mm256_set1_epi32(static_cast<int32_t>(8 * f.stride));
    __m512d gains_low;
    __m512d gains_high;
    uint32_t n = 0;
    if (within_window(f)) {
        Window8 w = window_of(f);
        uint64_t lowest_at = q.at[static_cast<int64_t>(f.stride) < 0 ? 7 : 0];
        for (; n + 8 <= frames; n += 8, lowest_at += 8 * f.stride) {
            uint64_t base = lowest_at >> 32;
            if (base + WINDOW_VALUES > size) break; // near the buffer's end: load one by one
            gains.next8(gains_low, gains_high);
            __m256i fractions;
            __m256i pairs =
                window_pairs(w, data + base, static_cast<uint32_t>(lowest_at), fractions);
            add_frames8(out + 2 * n, interpolate8(pairs, fractions), gains_low, gains_high);
        }
        if (n + 8 <= frames) {
            for (uint32_t k = 0; k < 8; ++k)
                q.at[k] = frame_fetch_position(f, n + LANE_FRAME[k]).value;
            q.fractions = _mm512_cvtepi64_epi32(_mm512_loadu_si512(q.at));
        }
    }
    for (; n + 8 <= frames; n += 8) {
        gains.next8(gains_low, gains_high);
        add_frames8(out + 2 * n, interpolate8(loaded_pairs(data, q.at), q.fractions), gains_low,
                    gains_high);
        for (uint64_t& at : q.at)
            at += 8 * f.stride;
        q.fractions = _mm256_add_epi32(q.fractions, fraction_advance);
    }
    return n;
}

KERNEL SamplePosition constant_avx512(const int16_t* data, uint64_t size, SamplePosition p,
                                      uint64_t step, float* out, uint32_t frames, double gain_left,
                                      double gain_right, double odd_left, double odd_right) {
    FramePositions f = frame_positions(p, step);
    ConstantGains gains = {_mm512_setr_pd(gain_left, gain_right, gain_left, gain_right, gain_left,
                                          gain_right, gain_left, gain_right)};
    // The odd last frame has gains of its own.
    uint32_t paired = frames & ~1u;
    uint32_t n = mix_eights(data, size, f, out, paired, gains);
    for (; n < frames; ++n) {
        double value = fetch_interpolated(BufferFetch{data}, frame_fetch_position(f, n));
        if (n < paired)
            add_frame(out + 2 * n, value, gain_left, gain_right);
        else
            add_frame(out + 2 * n, value, odd_left, odd_right);
    }
    return frame_position_after(f, frames);
}

KERNEL SamplePosition ramped_avx512(const int16_t* data, uint64_t size, SamplePosition p,
                                    uint64_t step, float* out, uint32_t frames, double& gain_left,
                                    double& gain_right, double increment_left,
                                    double increment_right) {
    FramePositions f = frame_positions(p, step);
    RunningGains gains = {_mm_setr_pd(gain_left, gain_right),
                          _mm_setr_pd(increment_left, increment_right)};
    uint32_t n = mix_eights(data, size, f, out, frames, gains);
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
