// The 16 delay lines of SynthState: write at the common position, read back with interpolation.
#pragma once

void synth_delay_write(int line, double value);
// A delay of d samples behind `delay_pos`, clamped to 0..89999, read as a ring.
double synth_delay_read(int line, double delay);
