// Pre-computed tables of the wave-table oscillator and the FIR equaliser.
#include "synth/precomputed_tables.h"

#include "numeric/math_functions.h"
#include "synth/action_frame.h"
#include "synth/generators/breakpoints.h"
#include "synth/generators/oscillators.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Pi and two pi cut to 15 significant digits, as the sounds were tuned with them.
constexpr double PI_CUT = 3.14159265358979;
constexpr double TWO_PI_CUT = 6.28318530717958;
constexpr double INV_PI_CUT = 0.318309886183791;
// The double nearest 6.28318530717958 / 44100: Hz to radians per sample.
constexpr double HZ_TO_RADIANS = 0.0001424758573056594;

// Edges of the nine crossover bands in Hz; their centres are 50, 125, 250, ..., 16000 Hz.
constexpr double BAND_LO_HZ[CROSSOVER_BANDS] = {20, 100, 200, 400, 900, 1900, 3900, 7000, 15000};
constexpr double BAND_HI_HZ[CROSSOVER_BANDS] = {80, 150, 300, 600, 1100, 2100, 4100, 9000, 17000};

// Roll-off of the harmonics' weights, chosen by op 0x86's bparam[2].
double roll_off(double weight, int mode, int k) {
    switch (mode) {
    case 0:
        return weight * 0.15;
    case 1:
        return weight * (1.0 / k) * 0.5;
    case 2:
        return weight * (1.0 / k) * (1.0 / k);
    case 3:
        return weight * (1 / math_log(100.0 * (k - 1) + 10));
    default:
        return weight;
    }
}

// An equaliser level as a gain: 200 is 0.99, 100 is 0.09, 0 is 0; 100 levels are a factor of 10.
double level_gain(double level) {
    return math_pow(100.0, (level - 200) * 0.005) - 0.01;
}

} // namespace

void tables_fill_bands(ActionFrame& frame) {
    for (int i = 0; i < CROSSOVER_BANDS; i++) {
        frame.band_lo[i] = BAND_LO_HZ[i] * HZ_TO_RADIANS;
        frame.band_hi[i] = BAND_HI_HZ[i] * HZ_TO_RADIANS;
    }
}

void tables_build_wave(ActionFrame& frame) {
    const double* f = frame.fparam;
    frame.harmonic[0] = {0.0, 0.0};
    // Each harmonic's phase mixes a random one (weight f[3]) with one that grows by f[2] half
    // cycles per harmonic (weight 1 - f[3]).
    double ordered_weight = 1 - f[3];
    double ordered_phase = 0.0;
    double gate_offset = 1 - f[4] * 0.5;
    for (int k = 1; k < HARMONIC_COUNT; k++) {
        int v = 5 * k - 3; // the harmonic's place on the spectral envelope, in 320ths
        ordered_phase += f[2] * PI_CUT;
        // The 63 harmonics take the generator's first 63 values, whether or not they are used.
        double r = synth_random_between(frame.synth, 0.0, 1.0);
        double phase = r * f[3] * TWO_PI_CUT + ordered_weight * ordered_phase;
        double envelope = synth_breakpoint_linear(frame.curve_a.x, frame.curve_a.y, frame.bparam[1],
                                                  v * 0.003125);
        double s = synth_sin_cycle(v * f[5] * 0.1 + f[6]);
        double gate = std::fabs(s * f[4] * 0.5 + gate_offset);
        double weight = roll_off(gate * envelope, frame.bparam[2], k);
        frame.harmonic[k].cos_amp = math_sin(phase) * f[1] * weight;
        frame.harmonic[k].sin_amp = math_cos(phase) * f[1] * weight;
    }
    synth_additive_cycle(frame.harmonic, frame.wave_table, WAVE_TABLE_LENGTH);
}

void tables_build_eq_kernel(ActionFrame& frame) {
    double* kernel = frame.eq_kernel;
    constexpr int centre = EQ_KERNEL_CENTRE;
    std::fill(std::begin(frame.eq_kernel), std::end(frame.eq_kernel), 0.0);
    // The levels are replaced by their gains, from the top region down; the top gain is the
    // all-pass part.
    frame.fparam[9] = level_gain(frame.fparam[9]);
    kernel[centre] = frame.fparam[9];
    for (int i = CROSSOVER_BANDS - 1; i >= 0; i--) {
        frame.fparam[i] = level_gain(frame.fparam[i]);
        // A low-pass at the band's centre, raised-cosine between its edges, weighted by the step
        // of the gain across the band.
        double w = (frame.fparam[i] - frame.fparam[i + 1]) * INV_PI_CUT;
        double lo = frame.band_lo[i];
        double hi = frame.band_hi[i];
        kernel[centre] += (hi + lo) * w * 0.5;
        double K = PI_CUT / (hi - lo);
        for (int j = 1; j <= centre; j++) {
            double c = w * (math_sin(j * hi) + math_sin(j * lo)) *
                       ((1 / (K - j) - 1 / (K + j)) * 0.25 + 1.0 / (2 * j));
            kernel[centre - j] += c;
            kernel[centre + j] += c;
        }
    }
}
