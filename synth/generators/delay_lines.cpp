// Delay-line access at the shared write position.
#include "synth/generators/delay_lines.h"

#include "synth/generators/oscillators.h"
#include "synth/generators/synth_state.h"

void synth_delay_write(int line, double value) {
    synth_state.delay_lines[line][synth_state.delay_pos] = value;
    synth_state.delay_line_written[line] = true;
}

double synth_delay_read(int line, double delay) {
    if (!(delay >= 0))
        delay = 0; // also for NaN
    else if (delay > DELAY_LINE_LENGTH - 1)
        delay = DELAY_LINE_LENGTH - 1;
    double position = synth_state.delay_pos - delay;
    return synth_table_read_cyclic(synth_state.delay_lines[line], DELAY_LINE_LENGTH, position);
}
