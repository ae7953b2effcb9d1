// The software mixer: each voice's span is cut into segments at loop boundaries and ramp ends,
// planned with one division, so that the per-frame loops test nothing.
#include "player/mixer.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "player/mixer_frames.h"
#include "player/mixer_kernels.h"
#include "module/song.h"
#include "replay/voice.h"

namespace {

constexpr float INV_255 = 1.0f / 255.0f;
constexpr float INV_256 = 1.0f / 256.0f;
constexpr float INV_RAMP = 1.0f / static_cast<float>(RAMP_FRAMES);

// The boundary division works on 24.8-bit distances; a step whose cut value is 0 is divided
// as if it were 0x17C6F8C units (about 256/44100 frame), which also keeps it from being 0.
constexpr uint32_t DIVISION_REACH = uint32_t{1} << 24;
constexpr uint32_t ZERO_STEP_DIVISOR = 0x17C6F8C >> 8;

bool moving_backward(const Voice& v) {
    return v.direction == DIRECTION_BACKWARD;
}

uint32_t loop_end(const Sample& s) {
    return s.loop_start + s.loop_length;
}

struct Segment {
    uint32_t frames;
    bool at_boundary; // the segment ends where the voice reaches its loop boundary
};

// How many of `remaining` frames the voice plays before it reaches its boundary.
Segment plan_segment(const Voice& v, const Sample& s, SamplePosition p, uint32_t remaining) {
    uint64_t distance;
    if (moving_backward(v)) {
        distance = p.value - position_of_frame(s.loop_start).value;
    } else {
        uint32_t end = loop_end(s);
        // A voice beyond its loop end (it started there) plays on to the sample's end.
        uint32_t boundary =
            static_cast<int32_t>(position_whole(p)) > static_cast<int32_t>(end) ? s.length : end;
        distance = position_of_frame(boundary).value - p.value;
    }
    // Far away or behind: no boundary within reach of this span.
    if ((distance >> 32) >= DIVISION_REACH) return {remaining, false};

    uint64_t cut_distance = distance >> 8;
    uint64_t step = (uint64_t{v.step} << 32) | v.step_frac;
    uint32_t cut_step = static_cast<uint32_t>(step >> 8);
    if (cut_step == 0) cut_step = ZERO_STEP_DIVISOR;
    uint64_t frames = cut_distance / cut_step + (cut_distance % cut_step != 0 ? 1 : 0);
    if (frames <= remaining) return {static_cast<uint32_t>(frames), true};
    return {remaining, false};
}

struct Ramp {
    int32_t count; // frames of ramp ahead; 0: constant gains
    float increment_left;
    float increment_right;
};

// The per-frame increment that takes a channel's gain by `difference` target units over one
// ramp.
float ramp_increment(int32_t difference) {
    return static_cast<float>(difference * static_cast<double>(INV_255) *
                              static_cast<double>(INV_RAMP));
}

// Continues the running ramp while the targets stay put, else sets one up afresh from the
// current gains. Stores the ramp steps of a fresh set-up in the voice.
Ramp set_up_ramp(Voice& v) {
    if (v.ramp_remaining != 0 && v.target_left == v.last_target_left &&
        v.target_right == v.last_target_right)
        return {v.ramp_remaining, v.ramp_step_left, v.ramp_step_right};

    Ramp ramp = {0, 0.0f, 0.0f};
    v.last_target_left = v.target_left;
    v.last_target_right = v.target_right;
    int32_t difference_left =
        v.target_left - static_cast<int32_t>(static_cast<uint32_t>(v.current_left) >> 8);
    int32_t difference_right =
        v.target_right - static_cast<int32_t>(static_cast<uint32_t>(v.current_right) >> 8);
    if (difference_left != 0) {
        ramp.increment_left = ramp_increment(difference_left);
        ramp.count = RAMP_FRAMES;
    }
    if (difference_right != 0) {
        ramp.increment_right = ramp_increment(difference_right);
        ramp.count = RAMP_FRAMES;
    }
    v.ramp_step_left = ramp.increment_left;
    v.ramp_step_right = ramp.increment_right;
    return ramp;
}

float target_gain(int32_t target) {
    return static_cast<float>(target * static_cast<double>(INV_255));
}

float current_gain(int32_t current) {
    return static_cast<float>(current * static_cast<double>(INV_256) *
                              static_cast<double>(INV_255));
}

int32_t gain_to_current(double gain) {
    return static_cast<int32_t>(std::nearbyint(gain * 255.0 * 256.0));
}

// Whether every value the segment's frames fetch lies inside the sample's buffer, with a margin
// of one 2^-32 unit per frame for the fraction bits the advance drops. `reach` values before the
// frame and `reach` + 1 after it are fetched (the cubic reaches one further each way).
bool segment_inside_buffer(SamplePosition p, uint64_t step, uint32_t frames, uint64_t buffer_size,
                           int64_t reach) {
    int64_t first = static_cast<int64_t>(p.value);
    int64_t travel;
    int64_t last;
    if (__builtin_mul_overflow(static_cast<int64_t>(step), int64_t{frames} - 1, &travel) ||
        __builtin_add_overflow(first, travel, &last))
        return false;
    int64_t low = std::min(first, last) - frames;
    int64_t high = std::max(first, last) + frames;
    return low >= (reach << 32) &&
           (static_cast<uint64_t>(high) >> 32) + 1 + static_cast<uint64_t>(reach) < buffer_size;
}

struct SegmentGains {
    double left;
    double right;
    double odd_left; // the constant path's odd last frame
    double odd_right;
};

// The segment's frames through the scalar loops with interpolation `I`, range-checked fetches
// only where a fetch may lie outside the buffer.
template <Interpolation I>
SamplePosition mix_segment_scalar(const Sample& s, uint64_t buffer_size, SamplePosition p,
                                  uint64_t step, float* out, uint32_t frames, const Ramp& ramp,
                                  SegmentGains& gains) {
    auto mix = [&](const auto& fetch) {
        using Fetch = std::decay_t<decltype(fetch)>;
        if (ramp.count > 0)
            return mix_ramped<Fetch, I>(fetch, p, step, out, frames, gains.left, gains.right,
                                        ramp.increment_left, ramp.increment_right);
        return mix_constant<Fetch, I>(fetch, p, step, out, frames, gains.left, gains.right,
                                      gains.odd_left, gains.odd_right);
    };
    int64_t reach = I == Interpolation::cubic ? 1 : 0;
    if (segment_inside_buffer(p, step, frames, buffer_size, reach)) return mix(BufferFetch{s.data});
    return mix(GuardedFetch{s.data, buffer_size});
}

// The segment's frames: linear interpolation through the path's kernels where every fetch lies
// inside the buffer, else (and for the other interpolations, on every path) through the scalar
// loops.
SamplePosition mix_segment(const MixerKernels& kernels, Interpolation interpolation,
                           const Sample& s, uint64_t buffer_size, SamplePosition p, uint64_t step,
                           float* out, uint32_t frames, const Ramp& ramp, SegmentGains& gains) {
    // A voice held at zero gain (one that has faded out keeps its place and moves on) adds
    // nothing the PCM can show: a sum can at most turn from -0 into +0. Only its position
    // moves.
    if (ramp.count == 0 && gains.left == 0.0 && gains.right == 0.0 && gains.odd_left == 0.0 &&
        gains.odd_right == 0.0)
        return frame_position_after(frame_positions(p, step), frames);
#ifndef KORVEX_MIXER_LINEAR_ONLY
    if (interpolation == Interpolation::none)
        return mix_segment_scalar<Interpolation::none>(s, buffer_size, p, step, out, frames, ramp,
                                                       gains);
    if (interpolation == Interpolation::cubic)
        return mix_segment_scalar<Interpolation::cubic>(s, buffer_size, p, step, out, frames,
                                                        ramp, gains);
#endif
    if (!segment_inside_buffer(p, step, frames, buffer_size, 0)) {
        GuardedFetch fetch = {s.data, buffer_size};
        if (ramp.count > 0)
            return mix_ramped(fetch, p, step, out, frames, gains.left, gains.right,
                              ramp.increment_left, ramp.increment_right);
        return mix_constant(fetch, p, step, out, frames, gains.left, gains.right, gains.odd_left,
                            gains.odd_right);
    }
    if (ramp.count > 0)
        return kernels.ramped(s.data, buffer_size, p, step, out, frames, gains.left, gains.right,
                              ramp.increment_left, ramp.increment_right);
    return kernels.constant(s.data, buffer_size, p, step, out, frames, gains.left, gains.right,
                            gains.odd_left, gains.odd_right);
}

// Subtracts the loop length (at least once) until the position lies below the loop end, in
// constant time. A position just short of the end of a loop that starts at frame 0 goes below
// 0, wraps around to the top of the 32-bit range and comes down from there. Where that would
// bring it back to the very frame it left (a loop whose length divides 2^32), the voice would
// reach the same boundary again without playing a frame, forever: it stays just below the loop
// start instead, where the value outside the buffer reads as 0. (A voice that stands still,
// step 0, also comes back to its frame, but it plays frames before the boundary comes round
// again: it keeps its frame.)
void wrap_forward(const Sample& s, SamplePosition& p) {
    uint32_t end = loop_end(s);
    uint32_t before = position_whole(p);
    uint32_t once = before - s.loop_length;
    uint32_t whole = once;
    if (whole >= end) whole = s.loop_start + (whole - s.loop_start) % s.loop_length;
    bool no_distance_to_end = ((uint64_t{end} << 32) - p.value) >> 8 == 0;
    if (whole == before && no_distance_to_end) whole = once;
    p.value = (uint64_t{whole} << 32) | position_fraction(p);
}

// Mirrors the position about the boundary it crossed, one 2^-32 unit short, and turns the
// voice round; repeats at the other boundary until the position lies inside the loop.
void wrap_pingpong(Voice& v, const Sample& s, SamplePosition& p) {
    uint64_t start = position_of_frame(s.loop_start).value;
    uint64_t end = position_of_frame(loop_end(s)).value;
    int32_t start_frame = static_cast<int32_t>(s.loop_start);
    int32_t end_frame = static_cast<int32_t>(loop_end(s));
    bool backward = moving_backward(v);
    for (;;) {
        p.value = (backward ? 2 * start : 2 * end) - p.value - 1;
        backward = !backward;
        int32_t whole = static_cast<int32_t>(position_whole(p));
        if (backward ? whole >= start_frame : whole < end_frame) break;
    }
    v.direction = backward ? DIRECTION_BACKWARD : DIRECTION_FORWARD;
}

// What happens when a voice reaches its boundary; false when it goes idle.
bool wrap_at_boundary(Voice& v, const Sample& s, SamplePosition& p) {
    // A loop of no length would wrap forever: such a sample ends like an unlooped one.
    bool looped = (s.loop_type & (LOOP_FORWARD | LOOP_PINGPONG)) != 0 && s.loop_length != 0;
    if (looped && (s.loop_type & LOOP_FORWARD)) {
        wrap_forward(s, p);
        return true;
    }
    if (looped) {
        wrap_pingpong(v, s, p);
        return true;
    }
    v.sample = nullptr;
    v.position = 0;
    v.position_frac = 0;
    return false;
}

void mix_voice(const MixerKernels& kernels, Interpolation interpolation, Voice& v, float* out,
               uint32_t remaining) {
    const Sample& s = *v.sample;
    uint64_t buffer_size = s.data != nullptr ? uint64_t{s.length} + 8 : 0;
    SamplePosition p = voice_position(v);
    while (remaining > 0) {
        Segment segment = plan_segment(v, s, p, remaining);
        uint32_t frames = segment.frames;
        Ramp ramp = set_up_ramp(v);
        if (ramp.count > 0) {
            v.ramp_remaining = ramp.count;
            frames = std::min(frames, static_cast<uint32_t>(ramp.count));
        }

        float target_left = target_gain(v.target_left);
        float target_right = target_gain(v.target_right);
        float now_left = current_gain(v.current_left);
        float now_right = current_gain(v.current_right);
        SegmentGains gains = ramp.count > 0
                                 ? SegmentGains{now_left, now_right, now_left, now_right}
                                 : SegmentGains{target_left, target_right, now_left, now_right};
        uint64_t step = voice_step(v);
        if (frames > 0)
            p = mix_segment(kernels, interpolation, s, buffer_size, p, step, out, frames, ramp,
                            gains);

        if (ramp.count > 0) {
            v.current_left = gain_to_current(gains.left);
            v.current_right = gain_to_current(gains.right);
            v.ramp_remaining -= static_cast<int32_t>(frames);
            if (v.ramp_remaining == 0) {
                // The ramp ends exactly on the targets.
                v.ramp_step_left = 0.0f;
                v.ramp_step_right = 0.0f;
                v.current_left = v.target_left * 256;
                v.current_right = v.target_right * 256;
            }
            if (frames < segment.frames) { // the ramp ended before the boundary
                out += 2 * static_cast<size_t>(frames);
                remaining -= frames;
                continue;
            }
        }
        if (segment.at_boundary && !wrap_at_boundary(v, s, p)) return;
        out += 2 * static_cast<size_t>(frames);
        remaining -= frames;
    }
    voice_store_position(v, p);
}

void mix_voices(const MixerKernels& kernels, Voice* voices, float* dst, int32_t frames,
                const MixerControls& controls) {
    if (frames <= 0) return;
    auto values = static_cast<size_t>(frames) * 2;
    for (int i = 0; i < MIXED_VOICE_COUNT; ++i) {
        Voice& v = voices[i];
        if (v.sample == nullptr) continue;
        float gain = controls.channel_gains != nullptr && controls.scratch != nullptr
                         ? controls.channel_gains[i % PARTNER_DISTANCE]
                         : 1.0f;
        if (gain == 1.0f) {
            mix_voice(kernels, controls.interpolation, v, dst, static_cast<uint32_t>(frames));
            continue;
        }
        // Mixed apart and added at the channel's gain; a muted voice still moves on as if heard,
        // so that it is where it should be when it is heard again.
        float* own = controls.scratch;
        std::fill(own, own + values, 0.0f);
        mix_voice(kernels, controls.interpolation, v, own, static_cast<uint32_t>(frames));
        if (gain == 0.0f) continue;
        for (size_t k = 0; k < values; ++k)
            dst[k] = dst[k] + own[k] * gain;
    }
}

void convert_to_pcm16(const MixerKernels& kernels, int16_t* dst, const float* src, int32_t frames) {
    if (frames <= 0 || dst == nullptr || src == nullptr) return;
    kernels.to_pcm16(dst, src, 2 * static_cast<uint32_t>(frames));
}

} // namespace

void mixer_mix(Voice* voices, float* dst, int32_t frames, const MixerControls& controls) {
    mix_voices(mixer_fastest_kernels(), voices, dst, frames, controls);
}

void mixer_mix_with(MixerPath path, Voice* voices, float* dst, int32_t frames,
                    const MixerControls& controls) {
    mix_voices(mixer_kernels(path), voices, dst, frames, controls);
}

void mixer_to_pcm16(int16_t* dst, const float* src, int32_t frames) {
    convert_to_pcm16(mixer_fastest_kernels(), dst, src, frames);
}

void mixer_to_pcm16_with(MixerPath path, int16_t* dst, const float* src, int32_t frames) {
    convert_to_pcm16(mixer_kernels(path), dst, src, frames);
}
