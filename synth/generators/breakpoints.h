// Breakpoint tables (x, y points in non-decreasing x) and their linear, signed, stepped, blurred
// and smooth lookups.
#pragma once

constexpr int BREAKPOINT_CAPACITY = 256;

// A table as the interpreter stores it; the point count travels separately.
struct BreakpointTable {
    double x[BREAKPOINT_CAPACITY];
    double y[BREAKPOINT_CAPACITY];
};

double synth_breakpoint_linear(const double* xs, const double* ys, int n, double x);
double synth_breakpoint_signed(const double* xs, const double* ys, int n, double x);
double synth_breakpoint_step(const double* xs, const double* ys, int n, double x);
double synth_breakpoint_blur(const double* xs, const double* ys, int n, double phase, double width);
double synth_breakpoint_smooth(const double* xs, const double* ys, int n, double x);
