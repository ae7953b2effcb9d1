// The mixer's vector kernels written once over the vector width: each instruction set's file
// defines KERNEL (its target attribute) and a record of its primitives, then includes this body.
//
// No include guard: every instruction set's file compiles its own copy, for its own target, in
// its own unnamed namespace. The record V of primitives gives, for a chunk of V::FRAMES frames:
//
//   FRAMES, PCM_VALUES    frames a chunk mixes; floats one PCM step converts
//   WINDOW_FETCH          whether the record has the window fetch (WINDOW_VALUES, load_ints,
//                         window_pairs; see mix_windowed)
//   Ints                  one 32-bit integer per lane: value pairs, fractions
//   Values                one double per lane: a frame's value, or the left and right sums of
//                         FRAMES / 2 frames
//   Floats                PCM_VALUES floats
//   load_pairs(data, at)  the values data[i] and data[i + 1] of each lane's position, as one
//                         integer with data[i] in its low 16 bits
//   low_halves(at)        each lane's position modulo 2^32
//   repeat_int, add_ints, sub_ints, low_words (sign-extended), high_words (arithmetic shift),
//   halved (logical shift by one), values_of (integer to double), repeat, add, mul
//   even_lanes(v), odd_lanes(v)  v with each even (odd) lane's value in the lane after (before)
//   repeat_pair(l, r)     (l, r, l, r, ...)
//   join_pairs(g)         the (left, right) pairs g[0 .. FRAMES/2 - 1] side by side
//   load_sums(out, low, high), store_sums(out, low, high)  a chunk's 2 * FRAMES floats as
//                         Values, widened and narrowed, the first FRAMES in `low`
//   load_floats, max_floats(x, limit), min_floats(x, limit)  max returns `limit` where x is not
//                         a number, as maxps does
//   store_pcm16(dst, x)   x rounded to nearest even and narrowed with saturation
#ifndef KERNEL
#error "define KERNEL as the instruction set's target attribute before including this body"
#endif

#include <emmintrin.h>

#include <cstdint>

#include "player/mixer_frames.h"
#include "player/mixer_kernels.h"

namespace {

template <class V> using Ints = typename V::Ints;
template <class V> using Values = typename V::Values;
template <class V> using Floats = typename V::Floats;

// The frame of a chunk that each lane carries: the chunk's first half in the even lanes and its
// second half in the odd ones, so that even_lanes and odd_lanes pair each value with itself
// within 128 bits. Lane 0 carries frame 0 and the last lane the last frame.
template <class V> constexpr uint32_t lane_frame(uint32_t lane) {
    return lane / 2 + lane % 2 * (V::FRAMES / 2);
}

// A segment's fetch positions, one chunk at a time in lane order, and the low 32 bits of each
// side by side (adding the advance modulo 2^32 gives the low 32 bits of the 64-bit sums).
template <class V> struct Positions {
    uint64_t at[V::FRAMES];
    Ints<V> fractions;
};

template <class V> KERNEL Positions<V> positions_from(const FramePositions& f, uint32_t n) {
    Positions<V> q;
    for (uint32_t k = 0; k < V::FRAMES; ++k)
        q.at[k] = frame_fetch_position(f, n + lane_frame<V>(k)).value;
    q.fractions = V::low_halves(q.at);
    return q;
}

// fetch_interpolated on a chunk: its value pairs and the fractions of its positions. The
// difference of the two values is taken in integers: it is exact there as in double, and saves
// a conversion.
template <class V> KERNEL Values<V> interpolate(Ints<V> pairs, Ints<V> fractions) {
    Ints<V> first = V::low_words(pairs);
    Ints<V> difference = V::sub_ints(V::high_words(pairs), first);
    Values<V> weight = V::mul(V::values_of(V::halved(fractions)), V::repeat(0x1p-31));
    return V::add(V::values_of(first), V::mul(weight, V::values_of(difference)));
}

// add_frame on a chunk, its values in lane order: the values at gains (left, right, ...) of the
// first half of the frames in `gains_low` and of the second half in `gains_high`.
template <class V>
KERNEL void add_frames(float* out, Values<V> values, Values<V> gains_low, Values<V> gains_high) {
    Values<V> sums_low;
    Values<V> sums_high;
    V::load_sums(out, sums_low, sums_high);
    sums_low = V::add(sums_low, V::mul(V::even_lanes(values), gains_low));
    sums_high = V::add(sums_high, V::mul(V::odd_lanes(values), gains_high));
    V::store_sums(out, sums_low, sums_high);
}

// The same gains on every frame.
template <class V> struct ConstantGains {
    Values<V> pairs;
    KERNEL void next(Values<V>& low, Values<V>& high) const { low = high = pairs; }
};

// Both running gains side by side, each lane adding its increment once per frame as the scalar
// loop does: the running sums stay one chain of additions.
template <class V> struct RunningGains {
    __m128d gains;
    __m128d increments;
    KERNEL void next(Values<V>& low, Values<V>& high) {
        __m128d g[V::FRAMES];
        g[0] = gains;
        for (uint32_t k = 1; k < V::FRAMES; ++k)
            g[k] = _mm_add_pd(g[k - 1], increments);
        gains = _mm_add_pd(g[V::FRAMES - 1], increments);
        low = V::join_pairs(g);
        high = V::join_pairs(g + V::FRAMES / 2);
    }
};

// Mixes one chunk of frames at `out`. Inlined into both fetch loops: a call per chunk, its
// vectors passed through memory, cost the ramped kernel a quarter of its speed.
template <class V, class Gains>
[[gnu::always_inline]] KERNEL inline void mix_chunk(float* out, Ints<V> pairs, Ints<V> fractions,
                                                    Gains& gains) {
    Values<V> gains_low;
    Values<V> gains_high;
    gains.next(gains_low, gains_high);
    add_frames<V>(out, interpolate<V>(pairs, fractions), gains_low, gains_high);
}

// Whether the frames lie less than two values apart, so that the window fetch can serve them.
template <class V> bool within_window(const FramePositions& f) {
    int64_t stride = static_cast<int64_t>(f.stride); // negative for a voice moving backward
    return stride > -(int64_t{2} << 32) && stride < (int64_t{2} << 32);
}

// The window fetch. Within a chunk, frame k lies D_k = (k - b) * stride past the frame b with
// the lowest index (the first frame moving forward, the last moving backward), a distance that
// is the same for every chunk: with r the lowest frame's fraction, frame k's value lies
// (D_k >> 32) + carry values past the lowest frame's, where carry is 1 when r + (D_k mod 2^32)
// passes 2^32, and that sum modulo 2^32 is frame k's fraction.
template <class V> struct Window {
    // Per lane, for the frame k the lane carries:
    Ints<V> distance_low; // D_k mod 2^32
    Ints<V> words;        // (D_k >> 32) and (D_k >> 32) + 1, the values' places in the window
};

template <class V> uint32_t lowest_frame(const FramePositions& f) {
    return static_cast<int64_t>(f.stride) < 0 ? V::FRAMES - 1 : 0;
}

template <class V> KERNEL Window<V> window_of(const FramePositions& f) {
    uint64_t lowest = lowest_frame<V>(f);
    int32_t low[V::FRAMES];
    int32_t words[V::FRAMES];
    for (uint32_t k = 0; k < V::FRAMES; ++k) {
        uint64_t frame = lane_frame<V>(k);
        uint64_t distance = (frame - lowest) * f.stride; // not negative: both factors share a sign
        uint32_t offset = static_cast<uint32_t>(distance >> 32);
        low[k] = static_cast<int32_t>(static_cast<uint32_t>(distance));
        words[k] = static_cast<int32_t>(offset | (offset + 1) << 16);
    }
    return {V::load_ints(low), V::load_ints(words)};
}

// Mixes the chunks of the segment whose values lie in one load of V::WINDOW_VALUES values from
// the lowest frame's on, from frame 0 until a chunk comes near the buffer's end; returns the
// frames mixed.
template <class V, class Gains>
KERNEL uint32_t mix_windowed(const int16_t* data, uint64_t size, const FramePositions& f,
                             float* out, uint32_t frames, Gains& gains) {
    if (!within_window<V>(f)) return 0;
    Window<V> w = window_of<V>(f);
    uint64_t lowest_at = frame_fetch_position(f, lowest_frame<V>(f)).value;
    uint32_t n = 0;
    for (; n + V::FRAMES <= frames; n += V::FRAMES, lowest_at += V::FRAMES * f.stride) {
        uint64_t base = lowest_at >> 32;
        if (base + V::WINDOW_VALUES > size) break;
        Ints<V> fractions = V::add_ints(
            V::repeat_int(static_cast<int32_t>(static_cast<uint32_t>(lowest_at))), w.distance_low);
        Ints<V> pairs = V::window_pairs(data + base, w.words, fractions, w.distance_low);
        mix_chunk<V>(out + 2 * n, pairs, fractions, gains);
    }
    return n;
}

// Mixes frames 0 to k * FRAMES - 1 of the segment, for the largest such k * FRAMES <= `frames`;
// returns that count.
template <class V, class Gains>
KERNEL uint32_t mix_chunks(const int16_t* data, uint64_t size, const FramePositions& f, float* out,
                           uint32_t frames, Gains& gains) {
    uint32_t n = 0;
    if constexpr (V::WINDOW_FETCH) n = mix_windowed<V>(data, size, f, out, frames, gains);
    if (n + V::FRAMES > frames) return n;
    Positions<V> q = positions_from<V>(f, n);
    Ints<V> fraction_advance = V::repeat_int(static_cast<int32_t>(V::FRAMES * f.stride));
    for (; n + V::FRAMES <= frames; n += V::FRAMES) {
        mix_chunk<V>(out + 2 * n, V::load_pairs(data, q.at), q.fractions, gains);
        for (uint64_t& at : q.at)
            at += V::FRAMES * f.stride;
        q.fractions = V::add_ints(q.fractions, fraction_advance);
    }
    return n;
}

template <class V>
KERNEL SamplePosition constant_kernel(const int16_t* data, uint64_t size, SamplePosition p,
                                      uint64_t step, float* out, uint32_t frames, double gain_left,
                                      double gain_right, double odd_left, double odd_right) {
    FramePositions f = frame_positions(p, step);
    ConstantGains<V> gains = {V::repeat_pair(gain_left, gain_right)};
    // The odd last frame has gains of its own.
    uint32_t paired = frames & ~1u;
    uint32_t n = mix_chunks<V>(data, size, f, out, paired, gains);
    for (; n < frames; ++n) {
        double value = fetch_interpolated(BufferFetch{data}, frame_fetch_position(f, n));
        if (n < paired)
            add_frame(out + 2 * n, value, gain_left, gain_right);
        else
            add_frame(out + 2 * n, value, odd_left, odd_right);
    }
    return frame_position_after(f, frames);
}

template <class V>
KERNEL SamplePosition ramped_kernel(const int16_t* data, uint64_t size, SamplePosition p,
                                    uint64_t step, float* out, uint32_t frames, double& gain_left,
                                    double& gain_right, double increment_left,
                                    double increment_right) {
    FramePositions f = frame_positions(p, step);
    RunningGains<V> gains = {_mm_setr_pd(gain_left, gain_right),
                             _mm_setr_pd(increment_left, increment_right)};
    uint32_t n = mix_chunks<V>(data, size, f, out, frames, gains);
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

// pcm16_of on PCM_VALUES values at a time: the maximum first, so that NaN goes to the low limit
// as in the scalar test; the rounding is lrint's, to nearest even, and the saturating narrowing
// is the clamp.
template <class V> KERNEL void to_pcm16_kernel(int16_t* dst, const float* src, uint32_t count) {
    uint32_t i = 0;
    for (; i + V::PCM_VALUES <= count; i += V::PCM_VALUES) {
        Floats<V> x = V::max_floats(V::load_floats(src + i), -40000.0f);
        V::store_pcm16(dst + i, V::min_floats(x, 40000.0f));
    }
    for (; i < count; ++i)
        dst[i] = pcm16_of(src[i]);
}

template <class V> constexpr MixerKernels kernels_of() {
    return {constant_kernel<V>, ramped_kernel<V>, to_pcm16_kernel<V>};
}

} // namespace
