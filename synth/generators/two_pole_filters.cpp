// Bilinear-transform resonant two-pole sections sharing one history per filter number.
#include "synth/generators/two_pole_filters.h"

#include "synth/generators/synth_state.h"

#include <cmath>

namespace {

struct Coefficients {
    double a; // overall gain
    double c; // cot(w) for the low-pass, tan(w) for the high-pass
    double r; // damping
};

double clamp_cutoff(double f) {
    double fc = f * 0.5;
    if (fc > 0.5) return 0.5;
    if (!(fc >= 0)) return 0.0; // also for NaN
    return fc;
}

Coefficients coefficients(double c, double q) {
    double r = (1 - q) * 1.4142135623;
    return {1 / ((c + r) * c + 1), c, r};
}

double shift(int k, double x, double y) {
    synth_state.filter_in2[k] = synth_state.filter_in1[k];
    synth_state.filter_in1[k] = x;
    synth_state.filter_out2[k] = synth_state.filter_out1[k];
    synth_state.filter_out1[k] = y;
    return y;
}

constexpr double PI_CUT = 3.14159265358979;

} // namespace

double synth_lowpass2(int k, double x, double f, double q) {
    double w = clamp_cutoff(f) * PI_CUT;
    auto [a, c, r] = coefficients(1 / std::tan(w), q);
    double x1 = synth_state.filter_in1[k], x2 = synth_state.filter_in2[k];
    double y1 = synth_state.filter_out1[k], y2 = synth_state.filter_out2[k];
    double y = ((2 * a * x1 + a * x2) + a * x) - (((1 - c * c) * a) * 2) * y1 -
               (((1 - c * r) + c * c) * a) * y2;
    return shift(k, x, y);
}

double synth_highpass2(int k, double x, double f, double q) {
    double w = clamp_cutoff(f) * PI_CUT;
    auto [a, c, r] = coefficients(std::tan(w), q);
    double x1 = synth_state.filter_in1[k], x2 = synth_state.filter_in2[k];
    double y1 = synth_state.filter_out1[k], y2 = synth_state.filter_out2[k];
    double y = ((-2 * a * x1 + a * x2) + a * x) - (((c * c - 1) * a) * 2) * y1 -
               (((1 - c * r) + c * c) * a) * y2;
    return shift(k, x, y);
}
