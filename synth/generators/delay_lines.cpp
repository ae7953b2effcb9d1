// Delay-line access at the shared write position.
#include "synth/generators/delay_lines.h"

#include "synth/generators/synth_state.h"

void synth_delay_write(SynthState& state, int line, double value) {
    state.delay_lines[line][state.delay_pos] = value;
    state.delay_line_written[line] = true;
}

double synth_delay_read(const SynthState& state, int line, double delay) {
    if (!(delay >= 0))
        delay = 0; // also for NaN
    else if (delay > DELAY_LINE_LENGTH - 1)
        delay = DELAY_LINE_LENGTH - 1;
    // The line read as a ring, as synth_table_read_cyclic reads it, to the bit: the position
    // lies within one lap, (-90000, 90000), where the ring's double remainder comes down to
    // one rounded sum and one exact difference, and the floor of the result to a truncation.
    constexpr double length = DELAY_LINE_LENGTH;
    double sum = (state.delay_pos - delay) + length;
    double p = sum < length ? sum : sum - length;
    int i = static_cast<int>(p);
    int next = i + 1 == DELAY_LINE_LENGTH ? 0 : i + 1;
    const double* samples = state.delay_lines[line];
    return (p - i) * samples[next] + ((1 - p) + i) * samples[i];
}

void synth_delay_advance(SynthState& state) {
    if (++state.delay_pos == DELAY_LINE_LENGTH) state.delay_pos = 0;
}
