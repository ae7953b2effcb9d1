// The synthesizer's per-action reset and its pseudo-random generator.
#include "synth/generators/synth_state.h"

#include <algorithm>
#include <iterator>

// A line is cleared only if it exists and was written since the last reset. Its flag is dropped in
// either case, so a later reset skips lines left untouched in between. filter_sections keeps its
// factors, which section_for checks against its arguments anyway.
void synth_state_reset(SynthState& state) {
    for (int k = 0; k < DELAY_LINE_COUNT; k++) {
        if (state.delay_lines[k] && state.delay_line_written[k]) {
            std::fill_n(state.delay_lines[k], DELAY_LINE_LENGTH, 0.0);
        }
        state.delay_line_written[k] = false;
    }
    std::fill(std::begin(state.filter_in1), std::end(state.filter_in1), 0.0);
    std::fill(std::begin(state.filter_in2), std::end(state.filter_in2), 0.0);
    std::fill(std::begin(state.filter_out1), std::end(state.filter_out1), 0.0);
    std::fill(std::begin(state.filter_out2), std::end(state.filter_out2), 0.0);
    std::fill(std::begin(state.walk), std::end(state.walk), 0);
    std::fill(std::begin(state.phase), std::end(state.phase), 0.0);
    synth_srand(state, 0);
}

void synth_srand(SynthState& state, uint32_t seed) {
    state.random_state = seed;
}

int synth_rand(SynthState& state) {
    // The unsigned multiply and add wrap modulo 2^32. The result is bits 16 to 30 of the new
    // state, masked to 15 bits, so 0..32767.
    state.random_state = state.random_state * 214013u + 2531011u;
    return static_cast<int>((state.random_state >> 16) & 0x7FFFu);
}
