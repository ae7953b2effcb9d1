// Delay-line effects over the target's previous content: chorus, flanger, reverb and the
// delay-network reverb.
#include "synth/generators/effects.h"

#include "numeric/math_functions.h"
#include "synth/action_frame.h"
#include "synth/generators/combs.h"
#include "synth/generators/curves.h"
#include "synth/generators/delay_lines.h"
#include "synth/generators/oscillators.h"
#include "synth/generators/random_walks.h"
#include "synth/generators/synth_state.h"
#include "synth/generators/truncation.h"
#include "synth/generators/two_pole_filters.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int CHORUS_MAX_VOICES = 6; // walks and filters 0..5 and 6..11 are the voices' own

// The six comb stages of the reverb: walk-and-filter number, delay line, base delay parameter
// and its samples per millisecond.
struct CombStage {
    int number;
    int line;
    int delay_param;
    double samples_per_ms;
};
constexpr CombStage REVERB_COMBS[REVERB_COMB_COUNT] = {
    {10, 1, 0, 37.1}, {11, 2, 1, 37.1}, {12, 3, 2, 37.1},
    {13, 4, 0, 44.1}, {14, 5, 1, 44.1}, {15, 6, 2, 44.1},
};

// The delay network's ring of lines, in the order of ring_value.
constexpr int RING_LINES[RING_VALUES] = {7, 1, 2, 3, 4};
constexpr int INPUT_LINE = 8;

} // namespace

void effect_chorus(ActionFrame& frame) {
    const double* f = frame.fparam;
    double x = frame.input;
    // More voices would share their walks and filters with each other and the DC blocker.
    int voices = std::min(frame.bparam[0], CHORUS_MAX_VOICES);
    int wander = synth_truncate(f[3] * 100);
    int gain_range = synth_truncate(f[3] * 5);
    double sum = 0.0;
    for (int i = 0; i < voices; i++) {
        // A random walk on a circle, smoothed at about 2.2 Hz, sways the voice's delay.
        double lfo = synth_lowpass2(frame.synth, i,
                                    synth_sin_cycle(synth_walk_wrapped(frame.synth, i, wander)),
                                    0.0001, 0.0);
        double tap = synth_delay_read(frame.synth, 1, (((i + 1) * f[1]) + f[0] * lfo) * 44.1 + 1.0);
        // Each voice's gain wanders between 1 - f[2] and 1 + 0.5 * f[2].
        sum = (((synth_walk_clamped(frame.synth, i + 6, gain_range) * f[2]) * 1.5 + 1.0) - f[2]) *
                  tap +
              sum;
    }
    if (voices > 0) sum = (1.0 / voices) * sum; // no voices: no wet signal
    synth_delay_write(frame.synth, 1, f[4] * sum + x);
    frame.out =
        synth_highpass2(frame.synth, 6, (1 - f[5]) * x + f[5] * sum, 0.001, 0.0); // DC blocker
}

void effect_flanger(ActionFrame& frame) {
    const double* f = frame.fparam;
    double x = frame.input;
    double s = synth_sin_cycle(frame.synth.phase[0]);
    // The delay sweeps between f[1] and f[2] milliseconds.
    double delay = ((s * (f[2] - f[1])) + (f[1] + f[2])) * 22.05;
    double tap = synth_delay_read(frame.synth, 1, delay);
    synth_phase_step(frame.synth, 0, f[0]);
    synth_delay_write(frame.synth, 1, f[3] * tap + x);
    frame.out =
        synth_highpass2(frame.synth, 0, (1 - f[4] * 0.5) * x + (f[4] * tap) * 0.5, 0.001, 0.0);
}

void effect_prepare_reverb(ActionFrame& frame) {
    const double* f = frame.fparam;
    frame.setup.loop_feedback = math_exp((f[4] * -6.0) / ((f[3] * 0.5) + f[7]));
    // These positions are fifth powers, not the 6 e-fold scale.
    frame.setup.loop_high_cutoff = math_pow(f[6], 5.0);
    frame.setup.loop_low_cutoff = math_pow(f[5], 5.0);
    for (int i = 0; i < REVERB_COMB_COUNT; i++) {
        const CombStage& stage = REVERB_COMBS[i];
        frame.setup.comb_delay[i] = f[stage.delay_param] * stage.samples_per_ms;
        frame.setup.comb_cutoff[i] = synth_comb_wander_cutoff(frame.setup.comb_delay[i], 50.0);
    }
}

void effect_reverb(ActionFrame& frame) {
    const double* f = frame.fparam;
    double x = frame.input;
    // A feedback loop through delay line 7 whose delay wanders by 2 %.
    double lfo =
        synth_lowpass2(frame.synth, 3, synth_walk_clamped(frame.synth, 3, 100), 0.0001, 0.0);
    double pre = synth_delay_read(frame.synth, 7, ((lfo * 0.02) + 1.0) * f[4] * 44.1);
    double y = pre * frame.setup.loop_feedback + x;
    y = synth_highpass2(frame.synth, 0, y, frame.setup.loop_high_cutoff, 0.0);
    y = synth_lowpass2(frame.synth, 1, y, frame.setup.loop_low_cutoff, 0.0);
    y = synth_highpass2(frame.synth, 2, y, 0.0001, 0.0);
    double decay = f[3] * 44.1;
    for (int i = 0; i < REVERB_COMB_COUNT; i++) {
        const CombStage& stage = REVERB_COMBS[i];
        y = synth_modulated_comb_at(frame.synth, stage.number, stage.line, y,
                                    frame.setup.comb_delay[i], decay, frame.setup.comb_cutoff[i],
                                    0.2) +
            y;
    }
    synth_delay_write(frame.synth, 7, y);
    frame.out = (1 - f[8]) * x + f[8] * y;
}

void effect_prepare_delay_network(ActionFrame& frame) {
    const double* f = frame.fparam;
    double a = f[0];
    double b = f[1];
    double c = f[2];
    double size = f[4];
    double g = 1 - f[3];
    if (frame.bparam[0] == 1) g = -g; // only 1 inverts the feedback
    frame.setup.ring_feedback = g;

    // The powers are running products: b^k = b^(k-1) * b, and a single chain a^1 .. a^10 whose
    // later links serve the second taps.
    double b_power[RING_VALUES];
    double a_power[2 * RING_VALUES + 1];
    b_power[0] = 1.0;
    for (int k = 1; k < RING_VALUES; k++)
        b_power[k] = b_power[k - 1] * b;
    a_power[0] = 1.0;
    for (int k = 1; k <= 2 * RING_VALUES; k++)
        a_power[k] = a_power[k - 1] * a;
    for (int k = 0; k < RING_VALUES; k++) {
        frame.setup.ring_first_delay[k] = (b_power[k] - a_power[k + 1] * c) * size;
        frame.setup.ring_second_delay[k] = (b_power[k] - a_power[k + 6] * c) * size;
    }
}

void effect_delay_network(ActionFrame& frame) {
    const double* f = frame.fparam;
    const ActionFrame::Setup& setup = frame.setup;
    double x = frame.input;
    double size = f[4];
    double* ring = frame.ring_value;

    for (int k = 0; k < RING_VALUES; k++)
        ring[k] = synth_delay_read(frame.synth, RING_LINES[k], setup.ring_first_delay[k]) *
                  setup.ring_feedback;
    for (int k = 0; k < RING_VALUES; k++)
        ring[k] = synth_delay_read(frame.synth, RING_LINES[k], setup.ring_second_delay[k]) * f[3] +
                  ring[k];
    // The input history feeds the ring at five depths, with alternating signs.
    ring[4] += synth_delay_read(frame.synth, INPUT_LINE, size * 0.22) * 0.1;
    ring[0] -= synth_delay_read(frame.synth, INPUT_LINE, size * 0.39) * 0.2;
    ring[1] += synth_delay_read(frame.synth, INPUT_LINE, size * 0.63) * 0.3;
    ring[2] -= synth_delay_read(frame.synth, INPUT_LINE, size * 0.81) * 0.4;
    ring[3] += synth_delay_read(frame.synth, INPUT_LINE, size) * 0.5;

    double wet = (((ring[4] + ring[3]) + ring[2]) + ring[1]) + ring[0];
    double w = wet * f[5] * 0.2 + (1 - f[5]) * x;
    frame.out = synth_clip(synth_highpass2(frame.synth, 0, w, 0.0001, 0.0));
    // The interpreter writes x and the five ring values into the lines after delay_pos advances.
}
