// Shaping curves between amplitudes and 0..1 levels on a logarithmic scale.
#include "synth/generators/curves.h"

#include "numeric/math_functions.h"

#include <cmath>

double synth_clip(double x) {
    if (x > 1) return 1.0;
    if (x < -1) return -1.0;
    if (std::isnan(x)) return -1.0;
    return x;
}

double synth_smoothstep(double x) {
    if (x > 1) return 1.0;
    if (!(x >= 0)) return 0.0; // also for NaN
    return ((3 - 2 * x) * x) * x;
}

namespace {

double log_curve(double x, double efolds, double inverse) {
    if (!(x > 0)) return 0.0; // also for NaN
    if (x > 1) x = 1;
    double v = math_log(x) + efolds;
    if (v < 0) v = 0;
    return v * inverse;
}

// The sign of x applied to f(|x|); NaN takes the negative branch and gives -0.0.
template <double (*f)(double)> double signed_curve(double x) {
    return x >= 0 ? f(x) : -f(-x);
}

} // namespace

double synth_log_curve9(double amplitude) {
    return log_curve(amplitude, 9.0, 1.0 / 9.0);
}
double synth_log_curve6(double amplitude) {
    return log_curve(amplitude, 6.0, 1.0 / 6.0);
}

double synth_exp_curve9(double level) {
    // Only an exact 0 is silent: negative levels give amplitudes below e^-9.
    if (level == 0 || std::isnan(level)) return 0.0;
    return math_exp(9.0 * (level - 1.0));
}

double synth_exp_curve6(double level) {
    if (!(level > 0)) return 0.0;
    return math_exp(6.0 * (level - 1.0));
}

double synth_signed_log_curve9(double x) {
    return signed_curve<synth_log_curve9>(x);
}
double synth_signed_exp_curve9(double x) {
    return signed_curve<synth_exp_curve9>(x);
}
double synth_signed_log_curve6(double x) {
    return signed_curve<synth_log_curve6>(x);
}
double synth_signed_exp_curve6(double x) {
    return signed_curve<synth_exp_curve6>(x);
}
