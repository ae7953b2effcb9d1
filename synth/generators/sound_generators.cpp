// Generators: the drum voice, the noise source and the shaped, wave-table and breakpoint
// oscillators, each run once per output sample.
#include "synth/generators/sound_generators.h"

#include "numeric/math_functions.h"
#include "synth/action_frame.h"
#include "synth/generators/breakpoints.h"
#include "synth/generators/curves.h"
#include "synth/generators/envelope.h"
#include "synth/generators/oscillators.h"
#include "synth/generators/synth_state.h"
#include "synth/generators/two_pole_filters.h"

#include <cmath>

double shaped_oscillator_warp(double p, double warp) {
    if (warp > 0.5) return (math_pow(p, 6.0) * (warp - 0.5) + (1 - warp) * p) * 2;
    return ((1 - math_pow(p - 1, 6.0)) * (0.5 - warp) + warp * p) * 2;
}

// Both branches keep -1, 0 and 1 fixed. Shape 0.5 takes the second branch and returns v itself.
// Example: shape 0 and v 0.5 give (0.03125 * 0.5) * 2 = 0.03125.
double shaped_oscillator_shape(double v, double shape) {
    if (shape < 0.5) return (math_pow(v, 5.0) * (0.5 - shape) + v * shape) * 2;
    // The fattening curve is built on |v| and the sign is put back afterwards, so the wave stays
    // odd. The v^5 branch keeps the sign by itself.
    double m = std::fabs(v);
    double s = ((1 - math_pow(m - 1, 6.0)) * (shape - 0.5) + (1 - shape) * m) * 2;
    return v < 0 ? -s : s;
}

// The cut-offs depend only on fparam[7] and fparam[8], so they are worked out once before the
// loop. The per-sample code only multiplies them by the sweep factors.
void generate_prepare_drum_voice(ActionFrame& frame) {
    frame.setup.tone_high_cutoff = synth_exp_curve6(frame.fparam[8]);
    frame.setup.tone_low_cutoff = synth_exp_curve6(frame.fparam[7]);
}

void generate_drum_voice(ActionFrame& frame) {
    const double* f = frame.fparam;
    const int* b = frame.bparam;
    double t = frame.sample_index;
    double noise_env = synth_envelope(f[5] * 1000, 0.0, 1.0, f[6] * f[6], t);
    double tone_env = synth_envelope(0.0, f[2] * 1000, f[4], f[3], t);
    // The tone reads phase 0 before this sample's step at the end of the function, so the first
    // sample reads phase 0. b[0] multiplies the tone, so a value other than 1 scales it.
    double tone = ((synth_sin_cycle(frame.synth.phase[0]) * b[0]) * f[13]) * tone_env;
    // The noise is drawn every sample, also when it is switched off, so that the tone part
    // sounds the same either way.
    double noise = ((synth_random_between(frame.synth, -1.0, 1.0) * b[1]) * f[12]) * noise_env;
    // b[2] sends the tone through the filters (1) or past them, added at the end (0). Other values
    // split it: 2 feeds twice the tone to the filters and takes one unfiltered tone off the
    // output.
    double x = noise + b[2] * tone;
    // With positive sweep factors the cut-offs rise while the noise envelope is high. Resonance
    // f[11] is shared by both filters.
    double high = frame.setup.tone_high_cutoff * (1 + f[10] * noise_env);
    double low = frame.setup.tone_low_cutoff * (1 + f[9] * noise_env);
    // The high-pass on filter 0 runs before the low-pass on filter 1, each with its own history.
    x = synth_highpass2(frame.synth, 0, x, high, f[11]);
    x = synth_lowpass2(frame.synth, 1, x, low, f[11]);
    if (b[3] == 0) { // a second pass makes four-pole slopes, with the same factors
        // This must come after the calls on filters 0 and 1 in the same sample, because
        // synth_twopole_again takes the factors those calls just left. Filters 2 and 3 keep
        // separate histories.
        x = synth_twopole_again(frame.synth, 2, 0, x);
        x = synth_twopole_again(frame.synth, 3, 1, x);
    }
    // When b[2] is 0 the tone is added after this clip, so that part of the output is not clipped.
    x = synth_clip(x);
    synth_phase_step(frame.synth, 0, f[1] * tone_env); // the pitch falls with the tone envelope
    frame.out = (1 - b[2]) * tone + x;
}

void generate_noise(ActionFrame& frame) {
    // One draw per output sample advances the shared random state. fparam[1] and the op's byte are
    // never read here.
    double v = synth_random_between(frame.synth, -1.0, 1.0);
    frame.out = shaped_oscillator_shape(v, frame.fparam[2]) * frame.fparam[3];
}

void generate_shaped_oscillator(ActionFrame& frame) {
    // Phase 0 is only read here; this function does not advance it.
    double q = shaped_oscillator_warp(frame.synth.phase[0], frame.fparam[1]);
    double v = synth_sin_cycle(q);
    frame.out = shaped_oscillator_shape(v, frame.fparam[2]) * frame.fparam[3];
}

void generate_wave_table_oscillator(ActionFrame& frame) {
    // The phase in [0, 1) is scaled by 128 to a table position. The cyclic read wraps it into the
    // table's length and interpolates between neighbours, with the last entry joining back to the
    // first.
    frame.out =
        synth_table_read_cyclic(frame.wave_table, WAVE_TABLE_LENGTH, frame.synth.phase[0] * 128.0);
}

// The four breakpoint generators differ only in the read. Each reads curve_a with the point count
// in bparam[1], at phase 0 as x, and scales the result by fparam[1].
void generate_breakpoint_linear(ActionFrame& frame) {
    const BreakpointTable& c = frame.curve_a;
    frame.out =
        synth_breakpoint_linear(c.x, c.y, frame.bparam[1], frame.synth.phase[0]) * frame.fparam[1];
}

void generate_breakpoint_step(ActionFrame& frame) {
    const BreakpointTable& c = frame.curve_a;
    frame.out =
        synth_breakpoint_step(c.x, c.y, frame.bparam[1], frame.synth.phase[0]) * frame.fparam[1];
}

void generate_breakpoint_smooth(ActionFrame& frame) {
    const BreakpointTable& c = frame.curve_a;
    frame.out =
        synth_breakpoint_smooth(c.x, c.y, frame.bparam[1], frame.synth.phase[0]) * frame.fparam[1];
}

void generate_breakpoint_blur(ActionFrame& frame) {
    const BreakpointTable& c = frame.curve_a;
    // Only the blurred form passes fparam[2], as the width of its window.
    frame.out =
        synth_breakpoint_blur(c.x, c.y, frame.bparam[1], frame.synth.phase[0], frame.fparam[2]) *
        frame.fparam[1];
}
