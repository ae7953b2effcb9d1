// Oscillator primitives over a run's phase accumulators and pseudo-random source.
#include "synth/generators/oscillators.h"

#include "numeric/math_functions.h"
#include "synth/generators/synth_state.h"

#include <cmath>

namespace {
constexpr double ONE_TWELFTH = 1.0 / 12.0;
constexpr double RAND_SCALE = 1.0 / 32767.0;
constexpr double SAMPLE_PERIOD = 1.0 / 44100.0;
// Two pi cut to 15 significant digits, as the sounds were tuned with it.
constexpr double TWO_PI_CUT = 6.28318530717958;

// fmod(fmod(x, m) + m, m) without the library calls for |x| < m, the usual case (delay taps
// lie within one lap): there fmod(x, m) is x itself, and the rounded sum a = x + m lies in
// [0, 2m], where fmod(a, m) is a, the exact difference a - m, or 0 at a = 2m.
double wrap_position(double x, double m) {
    if (x > -m && x < m) {
        double a = x + m;
        if (a < m) return a;
        if (a < 2 * m) return a - m;
        return 0.0;
    }
    return std::fmod(std::fmod(x, m) + m, m);
}

} // namespace

double synth_note_to_hz(double note) {
    return 440.0 * math_pow(2.0, (note - 57.0) * ONE_TWELFTH);
}

double synth_random_between(SynthState& state, double a, double b) {
    double r = synth_rand(state);
    return ((r * (b - a)) * RAND_SCALE) + a;
}

double synth_phase_step(SynthState& state, int index, double hz) {
    double old = state.phase[index];
    double t = hz * SAMPLE_PERIOD + old;
    state.phase[index] = t - std::floor(t);
    return old;
}

double synth_phase_add(SynthState& state, int index, double amount) {
    double old = state.phase[index];
    state.phase[index] = amount + old;
    return old;
}

double synth_sin_cycle(double x) {
    return math_sin(x * TWO_PI_CUT);
}

double synth_table_read_cyclic(const double* table, int length, double position) {
    double p = wrap_position(position, length);
    int i = static_cast<int>(std::floor(p));
    int next = i + 1 == length ? 0 : i + 1;
    return (p - i) * table[next] + ((1 - p) + i) * table[i];
}

double synth_table_read_bounded(const double* table, int length, double position) {
    if (!(position >= 0)) return 0.0; // also for NaN
    double last = length - 1;
    if (position > last) return 0.0;
    if (position == last) return table[length - 1];
    int i = static_cast<int>(position);
    return (position - i) * table[i + 1] + ((1 - position) + i) * table[i];
}

void synth_additive_cycle(const HarmonicPair* harmonics, double* out, int length) {
    if (length <= 0) return;
    double step = 1.0 / length;
    int top = length / 2 - 1;
    for (int k = 0; k < length; k++) {
        double sum = 0.0;
        for (int j = 1; j <= top; j++) {
            // The running sum is clamped before each harmonic is added, not after the last.
            if (sum < -1.0) sum = -1.0;
            if (sum > 1.0) sum = 1.0;
            double theta = (static_cast<double>(j) * (k + 1)) * step;
            sum = synth_sin_cycle(theta) * harmonics[j].sin_amp + sum;
            sum = synth_sin_cycle(theta + 0.25) * harmonics[j].cos_amp + sum;
        }
        out[k] = sum;
    }
}
