// Random walks: one draw per call decides a step up or down.
#include "synth/generators/random_walks.h"

#include "synth/generators/synth_state.h"

namespace {

void walk_step(SynthState& state, int k) {
    // A draw of 16384 or more steps up, so both directions are equally likely.
    if (synth_rand(state) * (1.0 / 32767.0) > 0.5)
        state.walk[k] += 1;
    else
        state.walk[k] -= 1;
}

} // namespace

double synth_walk_clamped(SynthState& state, int k, int m) {
    walk_step(state, k);
    if (m <= 0) { // an empty range has nowhere to go: the walk rests at 0
        state.walk[k] = 0;
        return 0.0;
    }
    if (state.walk[k] > m) state.walk[k] = m;
    if (state.walk[k] < 0) state.walk[k] = 0;
    return static_cast<double>(state.walk[k]) / m;
}

double synth_walk_wrapped(SynthState& state, int k, int m) {
    walk_step(state, k);
    if (m <= 0) { // the same for a wrapped walk, which would otherwise divide by zero
        state.walk[k] = 0;
        return 0.0;
    }
    state.walk[k] = (m + state.walk[k]) % m;
    return static_cast<double>(state.walk[k]) / m;
}
