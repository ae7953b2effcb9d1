// The 16 delay lines of a SynthState: write at the common position, read back with
// interpolation, and move the position on by one sample.
#pragma once

struct SynthState;

void synth_delay_write(SynthState& state, int line, double value);
// A delay of d samples behind `delay_pos`, clamped to 0..89999, read as a ring.
double synth_delay_read(const SynthState& state, int line, double delay);
// The next sample's write position, wrapping at the lines' end.
void synth_delay_advance(SynthState& state);
