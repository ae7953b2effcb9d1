// Filters over the target's previous content: the nonlinear resonator, the band compressor, the
// band waveshaper and the swept resonant filter.
#include "synth/generators/filters.h"

#include "numeric/math_functions.h"
#include "synth/action_frame.h"
#include "synth/generators/breakpoints.h"
#include "synth/generators/curves.h"
#include "synth/generators/two_pole_filters.h"

#include <cmath>

namespace {

// A signed value reshaped through a transfer curve drawn on the 6 e-fold level scale; values at
// or below the scale's floor (about -52 dB) pass unchanged.
double shape_on_level_scale(const BreakpointTable& curve, int points, double x) {
    if (!(math_log(std::fabs(x)) > -6)) return x;
    return synth_signed_exp_curve6(
        synth_breakpoint_signed(curve.x, curve.y, points, synth_signed_log_curve6(x)));
}

// The band between the low-pass and the high-pass at the setup's cut-offs (low-pass 0, then
// high-pass 1, so the two share no history).
double split_band(ActionFrame& frame, double x) {
    return synth_highpass2(frame.synth, 1,
                           synth_lowpass2(frame.synth, 0, x, frame.setup.band_low_cutoff, 0.0),
                           frame.setup.band_high_cutoff, 0.0);
}

} // namespace

void filter_resonator(ActionFrame& frame) {
    // A mass-spring system driven by the change of the input: the spring's force follows curve
    // c of the position, the damping curve b of the step.
    const double* f = frame.fparam;
    ActionFrame::Resonator& mass = frame.resonator;
    double x = shape_on_level_scale(frame.curve_a, frame.bparam[1], frame.input);
    const BreakpointTable& force_curve = frame.curve_c;
    double force = synth_signed_exp_curve9(synth_breakpoint_signed(
        force_curve.x, force_curve.y, frame.bparam[3], synth_signed_log_curve9(mass.position)));
    mass.velocity = mass.velocity - (synth_exp_curve9(f[1]) * force) * 0.09;
    double d = (x - mass.last_input) + mass.velocity;
    const BreakpointTable& damping_curve = frame.curve_b;
    double k =
        synth_exp_curve9(f[0]) *
        std::fabs(synth_signed_exp_curve6(synth_breakpoint_signed(
            damping_curve.x, damping_curve.y, frame.bparam[2], synth_signed_log_curve6(d * 100))));
    mass.last_input = x;
    mass.position = (1 - k) * d + mass.position;
    mass.velocity = ((1 - k) * mass.velocity) * 0.999;
    frame.out = mass.position;
}

void filter_prepare_band_compressor(ActionFrame& frame) {
    frame.setup.band_low_cutoff = synth_exp_curve6(frame.fparam[2]);
    frame.setup.band_high_cutoff = synth_exp_curve6(frame.fparam[3]);
    frame.setup.detector_release = synth_exp_curve9(1 - frame.fparam[1]); // 0 for hold 1
}

void filter_band_compressor(ActionFrame& frame) {
    const double* f = frame.fparam;
    double x = frame.input;
    double band = split_band(frame, x);
    double rest = x - band;
    // The detector sees whole magnitudes only: it stays at 0 while the band is inside (-1, 1).
    double& detector = frame.band_compressor.detector;
    double m = std::fabs(std::trunc(band));
    if (m > detector) detector = m;
    double release = frame.setup.detector_release;
    detector = (1 - release) * detector + (m * f[0]) * release;
    if (detector == 0) {
        frame.out = (band + rest) * f[4];
        return;
    }
    const BreakpointTable& curve = frame.curve_a;
    double gain = synth_exp_curve6(synth_breakpoint_linear(curve.x, curve.y, frame.bparam[1],
                                                           synth_log_curve6(detector))) /
                  detector;
    frame.out = (gain * band + rest) * f[4];
}

void filter_prepare_band_waveshaper(ActionFrame& frame) {
    frame.setup.band_low_cutoff = synth_exp_curve6(frame.fparam[0]);
    frame.setup.band_high_cutoff = synth_exp_curve6(frame.fparam[1]);
}

void filter_band_waveshaper(ActionFrame& frame) {
    double x = frame.input;
    double band = split_band(frame, x);
    double rest = x - band;
    band = shape_on_level_scale(frame.curve_a, frame.bparam[1], band);
    frame.out = (band + rest) * frame.fparam[2];
}

void filter_sweep(ActionFrame& frame) {
    double t = static_cast<double>(frame.sample_index) / frame.out_length;
    const BreakpointTable& cutoff = frame.curve_a;
    const BreakpointTable& resonance = frame.curve_b;
    double q = synth_breakpoint_linear(cutoff.x, cutoff.y, frame.bparam[1], t);
    double f = ((q * q) * q) * q;
    double r = synth_breakpoint_linear(resonance.x, resonance.y, frame.bparam[2], t);
    double y = frame.bparam[0] != 0 ? synth_highpass2(frame.synth, 0, frame.input, f, r)
                                    : synth_lowpass2(frame.synth, 0, frame.input, f, r);
    frame.out = synth_clip(y);
}
