// The synthesizer's state for one render run: phases, random walks, filter histories, delay
// lines and the pseudo-random source that the primitives share within the run.
#pragma once

#include <cstdint>

constexpr int SYNTH_RATE = 44100;
constexpr int PHASE_COUNT = 20;
constexpr int WALK_COUNT = 20;
constexpr int FILTER_COUNT = 30;
constexpr int DELAY_LINE_COUNT = 16;
constexpr int DELAY_LINE_LENGTH = 90000;

// The factors of one two-pole section for one cut-off and resonance (derived data, not part of
// the sound's state: a zeroed record is simply not valid).
struct TwoPoleSection {
    bool valid;
    bool high_pass;
    double frequency, resonance; // the arguments they were computed for
    double a, b1, a1, a2;
};

// Every run has its own, so runs on several threads at once share nothing.
struct SynthState {
    double phase[PHASE_COUNT]; // cycle phases in [0, 1) or running positions in samples
    int32_t walk[WALK_COUNT];  // random-walk positions
    double filter_in1[FILTER_COUNT];
    double filter_in2[FILTER_COUNT];
    double filter_out1[FILTER_COUNT];
    double filter_out2[FILTER_COUNT];
    TwoPoleSection filter_sections[FILTER_COUNT]; // each number's factors of its last call
    double* delay_lines[DELAY_LINE_COUNT];     // DELAY_LINE_LENGTH samples each, during a run only
    bool delay_line_written[DELAY_LINE_COUNT]; // since the last reset: only those need clearing
    int32_t delay_pos;                         // common write position, kept across actions
    uint32_t random_state;                     // state of synth_rand
};

// Clears what every render action starts without: delay-line samples (when the lines exist;
// a line not written since the last reset is still clear), filter histories, walks and
// phases; seeds the generator with 0. `delay_pos` is kept.
void synth_state_reset(SynthState& state);

// The generator behind the rand/srand interface, identical on every platform.
void synth_srand(SynthState& state, uint32_t seed);
int synth_rand(SynthState& state); // 0..32767
