// sin, cos, tan, exp, log and pow written in IEEE double arithmetic alone (no x87, no fused
// multiply-add, no tables picked by the processor), so that they give the same bits on every
// processor and every platform. They round almost always as glibc's functions do (see
// math_functions.h for where each set is used).
#pragma once

double portable_sin(double x);
double portable_cos(double x);
double portable_tan(double x);
double portable_exp(double x);
double portable_log(double x);
double portable_pow(double x, double y);
