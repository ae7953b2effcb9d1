// Slot transforms: per-sample operations that build a buffer from rendered slots. The target
// keeps its previous content until the action ends, so reading it reads the old sound.
#include "synth/generators/slot_transforms.h"

#include "numeric/math_functions.h"
#include "synth/action_frame.h"
#include "synth/generators/breakpoints.h"
#include "synth/generators/curves.h"
#include "synth/generators/envelope.h"
#include "synth/generators/oscillators.h"
#include "synth/generators/synth_state.h"
#include "synth/generators/truncation.h"

#include <algorithm>
#include <cmath>

namespace {

bool is_finite(double x) {
    return std::isfinite(x);
}

// Sample n of slot s, or 0 where the slot has no such sample.
double slot_sample(const ActionFrame& frame, int s, long n) {
    const double* samples = slot_samples(frame.slots, s);
    return samples && n >= 0 && n < slot_length(frame.slots, s) ? samples[n] : 0.0;
}

double read_target(const ActionFrame& frame, double position) {
    return synth_table_read_bounded(target_samples(frame), target_length(frame), position);
}

// Starts granular voice i at sample n: seven draws, in this order.
void start_grain(ActionFrame& frame, int i, int n) {
    const double* f = frame.fparam;
    frame.grain_active[i] = 1;
    frame.grain_gain[i] = synth_random_between(frame.synth, f[11], f[12]);
    frame.grain_attack[i] = synth_random_between(frame.synth, f[1], f[2]) + 0.01;
    frame.grain_decay[i] = synth_random_between(frame.synth, f[3], f[4]) + 0.01;
    frame.grain_rate[i] = math_pow(2.0, synth_random_between(frame.synth, f[5], f[6]));
    frame.grain_glide[i] = math_pow(2.0, synth_random_between(frame.synth, f[7], f[8]));
    frame.grain_left[i] = (frame.grain_decay[i] + frame.grain_attack[i]) * 44.1;
    // The room the grain needs, assuming it plays at its average rate.
    double span = (frame.grain_glide[i] * 0.5 + frame.grain_rate[i]) * frame.grain_left[i];
    double room = target_length(frame) - span - 2.0;
    // A random place mixed with the place that moves through the target with the output.
    frame.grain_start[i] = synth_random_between(frame.synth, 0.0, room) * (1 - f[13]) +
                           ((room * n) * f[13]) / (f[0] * 44100.0);
    if (frame.grain_start[i] < 0) frame.grain_active[i] = 0; // no room: the voice stays silent
}

// Every grain interval, the lowest free voice starts; one draw sets the next interval.
void attempt_grain_start(ActionFrame& frame, int n) {
    if (frame.grain_countdown != 0) {
        // A negative interval never counts down to another start; it is held where it is rather
        // than run towards the end of the int range.
        if (frame.grain_countdown > 0) frame.grain_countdown--;
        return;
    }
    for (int i = 0; i < GRAIN_VOICES; i++) {
        if (frame.grain_active[i] == 0) {
            start_grain(frame, i, n);
            break;
        }
    }
    int interval =
        synth_truncate(synth_random_between(frame.synth, frame.fparam[9], frame.fparam[10]) * 44.1);
    if (interval == 0) interval = 1;
    frame.grain_countdown = interval - 1;
}

} // namespace

void transform_copy(ActionFrame& frame) {
    frame.out = slot_sample(frame, frame.bparam[0], frame.sample_index);
}

void transform_mix(ActionFrame& frame) {
    frame.out = 0.0;
    for (int k = 0; k < BPARAM_COUNT; k++) {
        // A source shorter than the mix adds nothing beyond its end.
        if (frame.bparam[k] != 0)
            frame.out = slot_sample(frame, frame.bparam[k], frame.sample_index) * frame.fparam[k] +
                        frame.out;
    }
}

void transform_prepare_equaliser(ActionFrame& frame) {
    const double* kernel = frame.eq_kernel;
    const double* samples = target_samples(frame);
    frame.setup.equaliser_direct = std::all_of(kernel, kernel + EQ_KERNEL_TAPS, is_finite) &&
                                   std::all_of(samples, samples + target_length(frame), is_finite);
}

void transform_equalise(ActionFrame& frame) {
    const double* samples = target_samples(frame);
    int length = target_length(frame);
    const double* kernel = frame.eq_kernel + EQ_KERNEL_CENTRE;
    int n = frame.sample_index;
    double out = 0.0;
    if (frame.setup.equaliser_direct) {
        // The same sum, to the bit, over finite samples and taps: a read at a whole position
        // is the sample there (up to the sign of a zero, which cannot change a sum that starts
        // at +0), and the zeros outside the target add nothing.
        int first = std::max(-EQ_KERNEL_CENTRE, -n);
        int last = std::min(EQ_KERNEL_CENTRE, length - 1 - n);
        for (int j = first; j <= last; j++)
            out = samples[n + j] * kernel[j] + out;
    } else {
        // Samples before the start and after the end of the target count as 0.
        for (int j = -EQ_KERNEL_CENTRE; j <= EQ_KERNEL_CENTRE; j++) {
            double position = n + j;
            out = synth_table_read_bounded(samples, length, position) * kernel[j] + out;
        }
    }
    frame.out = synth_clip(out);
}

void transform_cross_modulate(ActionFrame& frame) {
    const double* f = frame.fparam;
    double t = frame.sample_index;
    int modulator = frame.bparam[0];
    double e = synth_envelope(f[4], f[5], f[6], f[7], t);
    double m = synth_table_read_bounded(slot_samples(frame.slots, modulator),
                                        slot_length(frame.slots, modulator), t);
    double rate_envelope;
    if (f[1] < 0)
        rate_envelope = (f[1] + 1) - (1 - e) * f[1];
    else
        rate_envelope = f[1] * e + (1 - f[1]);
    double rate = ((m * f[0]) * 20.0) * rate_envelope + 1.0;
    synth_phase_add(frame.synth, 0, rate);
    // Read at the position after the step: sample 0 reads the target at `rate`.
    double c = read_target(frame, frame.synth.phase[0]);
    double g = ((f[3] * e) + (1 - f[3])) * f[2];
    double v = c * ((m * g) + (1 - g));
    frame.out = f[9] * (v * ((1 - f[8]) + f[8] * e));
}

void transform_granulate(ActionFrame& frame) {
    int n = frame.sample_index;
    attempt_grain_start(frame, n);
    double out = 0.0;
    for (int i = 0; i < GRAIN_VOICES; i++) {
        if (frame.grain_left[i] < 0) frame.grain_active[i] = 0;
        if (frame.grain_active[i] == 0) continue;
        double length = (frame.grain_decay[i] + frame.grain_attack[i]) * 44.1;
        double elapsed = length - frame.grain_left[i];
        // The rate glides from grain_rate to grain_rate + 2 * grain_glide over the grain.
        double position =
            ((1 - frame.grain_left[i] / length) * frame.grain_glide[i] + frame.grain_rate[i]) *
                elapsed +
            frame.grain_start[i];
        double v = read_target(frame, position);
        double window =
            synth_envelope(frame.grain_attack[i], frame.grain_decay[i], 0.0, 0.0, elapsed);
        double voice = window * v;
        out = voice * frame.grain_gain[i] + out;
        frame.grain_left[i] = frame.grain_left[i] - 1.0;
    }
    frame.out = frame.fparam[14] * out;
}

void transform_pitch_bend(ActionFrame& frame) {
    // Read at the position before this sample's step: 0 at the first sample.
    double out = read_target(frame, frame.synth.phase[0]);
    double x = static_cast<double>(frame.sample_index) / frame.out_length;
    const BreakpointTable& curve = frame.curve_a;
    synth_phase_add(
        frame.synth, 0,
        synth_breakpoint_linear(curve.x, curve.y, frame.bparam[1], x) * frame.fparam[0] + 1.0);
    frame.out = synth_clip(out);
}

void transform_reverse(ActionFrame& frame) {
    frame.out = slot_sample(frame, frame.target, frame.out_length - 1L - frame.sample_index);
}

void transform_crop(ActionFrame& frame) {
    frame.out =
        slot_sample(frame, frame.target, static_cast<long>(frame.iparam[0]) + frame.sample_index);
}

void transform_prepare_envelope(ActionFrame& frame) {
    // fparam[0] = 1 is unity gain, 2 ten times, 0 a tenth.
    frame.setup.envelope_gain = math_pow(10.0, frame.fparam[0] - 1);
}

void transform_envelope(ActionFrame& frame) {
    double x = static_cast<double>(frame.sample_index) / frame.out_length;
    const BreakpointTable& curve = frame.curve_a;
    frame.out = synth_clip((synth_breakpoint_linear(curve.x, curve.y, frame.bparam[1], x) *
                            frame.setup.envelope_gain) *
                           frame.input);
}

void transform_invert(ActionFrame& frame) {
    frame.out = -frame.input;
}

void transform_normalize(ActionFrame& frame) {
    frame.out = frame.input * frame.normalizer.gain;
}
