// The synthesizer's state record, its per-action reset and its pseudo-random generator.
#include "synth/generators/synth_state.h"

#include <algorithm>
#include <iterator>

SynthState synth_state;

void synth_state_reset() {
    for (int k = 0; k < DELAY_LINE_COUNT; k++) {
        if (synth_state.delay_lines[k] && synth_state.delay_line_written[k]) {
            std::fill_n(synth_state.delay_lines[k], DELAY_LINE_LENGTH, 0.0);
        }
        synth_state.delay_line_written[k] = false;
    }
    std::fill(std::begin(synth_state.filter_in1), std::end(synth_state.filter_in1), 0.0);
    std::fill(std::begin(synth_state.filter_in2), std::end(synth_state.filter_in2), 0.0);
    std::fill(std::begin(synth_state.filter_out1), std::end(synth_state.filter_out1), 0.0);
    std::fill(std::begin(synth_state.filter_out2), std::end(synth_state.filter_out2), 0.0);
    std::fill(std::begin(synth_state.walk), std::end(synth_state.walk), 0);
    std::fill(std::begin(synth_state.phase), std::end(synth_state.phase), 0.0);
    synth_srand(0);
}

void synth_srand(uint32_t seed) {
    synth_state.random_state = seed;
}

int synth_rand() {
    synth_state.random_state = synth_state.random_state * 214013u + 2531011u;
    return static_cast<int>((synth_state.random_state >> 16) & 0x7FFFu);
}
