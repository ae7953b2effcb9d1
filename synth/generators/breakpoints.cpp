// Lookups of breakpoint tables: linear, mirrored for signed signals, stepped, blurred over a
// cyclic window, and smooth with rounded corners.
#include "synth/generators/breakpoints.h"

#include "synth/generators/curves.h"

#include <cmath>

namespace {

// The smallest i with xs[i] >= x, or n; a NaN x stops at 0.
int search(const double* xs, int n, double x) {
    int i = 0;
    while (i < n && xs[i] < x)
        i++;
    return i;
}

// The line through (x0, y0) and (x1, y1) at x, given as weights of the two ends over d.
double previous_line(const double* xs, const double* ys, int n, int i, double x) {
    if (i == 1) {
        // The table's last segment, moved to end at xs[0].
        double d = xs[n - 1] - xs[n - 2];
        if (d == 0) return ys[n - 1];
        return ((xs[0] - x) * ys[n - 2] + ((x - xs[0]) + d) * ys[0]) / d;
    }
    double d = xs[i - 1] - xs[i - 2];
    if (d == 0) return ys[i - 1];
    return ((xs[i - 1] - x) * ys[i - 2] + (x - xs[i - 2]) * ys[i - 1]) / d;
}

double next_line(const double* xs, const double* ys, int n, int i, double x) {
    if (i == 1) {
        double d = xs[2] - xs[1];
        if (d == 0) return ys[1];
        return ((x - xs[1]) * ys[2] + (xs[2] - x) * ys[1]) / d;
    }
    if (i == n - 1) {
        // The table's first segment, moved to start at xs[n - 1].
        double d = xs[1] - xs[0];
        if (d == 0) return ys[1];
        return (((xs[n - 1] - x) + d) * ys[n - 1] + (x - xs[n - 1]) * ys[0]) / d;
    }
    double d = xs[i + 1] - xs[i];
    if (d == 0) return ys[i];
    return ((x - xs[i]) * ys[i + 1] + (xs[i + 1] - x) * ys[i]) / d;
}

} // namespace

double synth_breakpoint_linear(const double* xs, const double* ys, int n, double x) {
    if (n <= 0) return ys[0];
    int i = search(xs, n, x);
    if (i == 0) return ys[0];
    if (i == n) return ys[n - 1];
    return ((xs[i] - x) * ys[i - 1] + (x - xs[i - 1]) * ys[i]) / (xs[i] - xs[i - 1]);
}

double synth_breakpoint_signed(const double* xs, const double* ys, int n, double x) {
    if (x < 0) return -synth_breakpoint_linear(xs, ys, n, -x);
    return synth_breakpoint_linear(xs, ys, n, x);
}

double synth_breakpoint_step(const double* xs, const double* ys, int n, double x) {
    if (n <= 0) return ys[0];
    int i = search(xs, n, x);
    if (i == 0) return ys[0];
    return ys[i - 1];
}

double synth_breakpoint_blur(const double* xs, const double* ys, int n, double phase,
                             double width) {
    double sum = 0.0;
    for (int i = -10; i < 10; i++) {
        double c = ((i * width) * 0.1) + phase;
        sum = synth_breakpoint_linear(xs, ys, n, c - std::floor(c)) * 0.05 + sum;
    }
    return sum;
}

double synth_breakpoint_smooth(const double* xs, const double* ys, int n, double x) {
    double linear = synth_breakpoint_linear(xs, ys, n, x);
    if (n <= 0) return ys[0];
    int i = search(xs, n, x);
    if (i == 0) return ys[0];
    if (i == n) return ys[n - 1];
    // A two-point table has no neighbouring segments: ys[0] everywhere between its points.
    if (n == 2) return ys[0];
    double w = xs[i] - xs[i - 1];
    double u = x - xs[i - 1];
    double v = xs[i] - x;
    double p = previous_line(xs, ys, n, i, x);
    double q = next_line(xs, ys, n, i, x);
    return ((synth_smoothstep(v / w) * p + synth_smoothstep(u / w) * q) + linear) * 0.5;
}
