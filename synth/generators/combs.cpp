// Comb stages built from a delay line, a random walk and a two-pole smoother.
#include "synth/generators/combs.h"

#include "numeric/math_functions.h"
#include "synth/generators/delay_lines.h"
#include "synth/generators/oscillators.h"
#include "synth/generators/random_walks.h"
#include "synth/generators/two_pole_filters.h"

#include <cmath>

double synth_comb(SynthState& state, int line, double x, double delay, double g) {
    double v = synth_delay_read(state, line, delay) * g;
    synth_delay_write(state, line, x - v);
    // A zero gain would divide by zero; v is then 0 for any finite delayed sample, so 0 matches
    // the product.
    if (g == 0) return 0.0;
    return (1 / g - 1) * v;
}

// For d = 441 samples and f = 50 the cut-off is 50 / (441 * 22050), about 5.1e-6.
double synth_comb_wander_cutoff(double d, double f) {
    return f / (d * 22050.0);
}

double synth_modulated_comb(SynthState& state, int k, int line, double x, double d, double e,
                            double f, double g) {
    return synth_modulated_comb_at(state, k, line, x, d, e, synth_comb_wander_cutoff(d, f), g);
}

double synth_modulated_comb_at(SynthState& state, int k, int line, double x, double d, double e,
                               double cutoff, double g) {
    double h = synth_walk_wrapped(state, k, 100);
    double l = synth_lowpass2(state, k, h, cutoff, 0.0);
    double s = synth_sin_cycle(l);
    double delay = (s * g + 1) * d;
    // The feedback follows the swung delay, so each pass loses delay / e of six e-folds: delay
    // 441, e 4410 gives exp(-0.6), about 0.55.
    double feedback = math_exp((((s * g + 1) * d) * -6.0) / e);
    return synth_comb(state, line, x, delay, feedback);
}
