// Bilinear-transform resonant two-pole sections sharing one history per filter number.
#include "synth/generators/two_pole_filters.h"

#include "numeric/math_functions.h"
#include "synth/generators/synth_state.h"

#include <cmath>

namespace {

constexpr double PI_CUT = 3.14159265358979; // pi cut to 15 significant digits

double clamp_cutoff(double f) {
    double fc = f * 0.5;
    if (fc > 0.5) return 0.5;
    if (!(fc >= 0)) return 0.0; // also for NaN
    return fc;
}

// The difference equation's factors, each rounded exactly as the equation is written:
// y = ((b1 * x1 + a * x2) + a * x) - a1 * y1 - a2 * y2. Kept out of line, so that the check
// of the kept factors stays small enough to inline into every filter call.
[[gnu::noinline]] TwoPoleSection section(bool high_pass, double f, double q) {
    double w = clamp_cutoff(f) * PI_CUT;
    double c = high_pass ? math_tan(w) : 1 / math_tan(w);
    double r = (1 - q) * 1.4142135623;
    double a = 1 / ((c + r) * c + 1);
    TwoPoleSection s;
    s.valid = true;
    s.high_pass = high_pass;
    s.frequency = f;
    s.resonance = q;
    s.a = a;
    s.b1 = high_pass ? -2 * a : 2 * a;
    s.a1 = high_pass ? ((c * c - 1) * a) * 2 : ((1 - c * c) * a) * 2;
    s.a2 = ((1 - c * r) + c * c) * a;
    return s;
}

// Most callers keep a filter's cut-off and resonance for a whole action, so the factors of
// the last call are kept per filter number and computed again only when they change.
const TwoPoleSection& section_for(SynthState& state, int k, bool high_pass, double f, double q) {
    TwoPoleSection& memo = state.filter_sections[k];
    if (!memo.valid || memo.high_pass != high_pass || memo.frequency != f || memo.resonance != q) {
        memo = section(high_pass, f, q);
    }
    return memo;
}

double run(SynthState& state, int k, const TwoPoleSection& s, double x) {
    double x1 = state.filter_in1[k], x2 = state.filter_in2[k];
    double y1 = state.filter_out1[k], y2 = state.filter_out2[k];
    double y = ((s.b1 * x1 + s.a * x2) + s.a * x) - s.a1 * y1 - s.a2 * y2;
    state.filter_in2[k] = x1;
    state.filter_in1[k] = x;
    state.filter_out2[k] = y1;
    state.filter_out1[k] = y;
    return y;
}

} // namespace

double synth_lowpass2(SynthState& state, int k, double x, double f, double q) {
    return run(state, k, section_for(state, k, false, f, q), x);
}

double synth_highpass2(SynthState& state, int k, double x, double f, double q) {
    return run(state, k, section_for(state, k, true, f, q), x);
}

double synth_twopole_again(SynthState& state, int k, int like, double x) {
    return run(state, k, state.filter_sections[like], x);
}
