// Attack/decay/release envelope: linear rise, linear fall to the sustain level, then
// exponential release.
#include "synth/generators/envelope.h"

#include "numeric/math_functions.h"

#include <cmath>

double synth_envelope(double attack_ms, double decay_ms, double sustain, double base, double t) {
    double a = attack_ms * 44.1;
    double d = decay_ms * 44.1;
    if (t < 0) return 0.0;
    if (t < a) return t / a;
    double e = a + d;
    if (t < e) return ((e - t) * (1 - sustain)) / d + sustain;
    return math_pow(base, (t - e) * 0.0001) * sustain;
}
