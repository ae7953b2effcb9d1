// Steps the interpreter runs before or after the per-sample operations of a few op bytes.
#include "synth/action_steps.h"

#include "synth/action_frame.h"
#include "synth/generators/delay_lines.h"

#include <algorithm>
#include <cmath>
#include <iterator>

void step_reset_grains(ActionFrame& frame) {
    std::fill(std::begin(frame.grain_active), std::end(frame.grain_active), 0);
    frame.grain_countdown = 0;
}

void step_peak_prepass(ActionFrame& frame) {
    const double* samples = target_samples(frame);
    int count = std::min(frame.out_length, target_length(frame));
    double peak = 0.0;
    for (int n = 0; n < count; n++) {
        double magnitude = std::fabs(samples[n]);
        if (magnitude > peak) peak = magnitude;
    }
    // An all-zero target keeps the gain 0: its normalized form is silence.
    frame.normalizer.gain = peak > 0 ? 1 / peak : 0.0;
}

void step_store_ring_values(ActionFrame& frame) {
    // The delay network's lines are written at the position after this sample's, so a value
    // written at sample n is read by a whole delay D at sample n + D + 1.
    synth_delay_write(frame.synth, 8, frame.input);
    synth_delay_write(frame.synth, 1, frame.ring_value[0]);
    synth_delay_write(frame.synth, 2, frame.ring_value[1]);
    synth_delay_write(frame.synth, 3, frame.ring_value[2]);
    synth_delay_write(frame.synth, 4, frame.ring_value[3]);
    synth_delay_write(frame.synth, 7, frame.ring_value[4]);
}
