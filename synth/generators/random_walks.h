// Random walks of one step up or down per call, kept in SynthState.walk.
#pragma once

struct SynthState;

// Position clamped to 0..m; returns position / m.
double synth_walk_clamped(SynthState& state, int k, int m);
// Position wrapped into 0..m-1; returns position / m, in [0, 1).
double synth_walk_wrapped(SynthState& state, int k, int m);
