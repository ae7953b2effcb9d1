// Random walks of one step up or down per call, kept in SynthState.walk.
#pragma once

// Position clamped to 0..m; returns position / m.
double synth_walk_clamped(int k, int m);
// Position wrapped into 0..m-1; returns position / m, in [0, 1).
double synth_walk_wrapped(int k, int m);
