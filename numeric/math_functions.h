// The elementary functions the engine computes with, the same wherever it runs: the sounds of a
// render program, the replay's vibrato tables and note periods, the gain of a volume in dB.
//
// With glibc they are the C library's: the sounds recorded for Linux come from them, and glibc
// gives the same bits on every x86-64 processor (its FMA and AVX variants included). Elsewhere
// they are the portable ones (portable_math.cpp). mingw-w64's run-time computes sin and cos with
// the x87 fsin and fcos instructions, exp with f2xm1, log with fyl2x and pow with both, whose
// last bits differ between Intel and AMD processors; its tan is msvcrt.dll's, which Windows
// computes with code chosen by the processor's features; emscripten's are musl's, the same
// everywhere in WebAssembly but a third set of last bits. The portable functions equal glibc's
// on all but about 0.1% of the 1.6 million distinct inputs the built-in program gives them, and
// differ by one unit in the last place on the rest (where they are, most often, the correctly
// rounded ones): the Windows and web sounds are identical to each other and within a bound of
// Linux's.
#pragma once

#include "numeric/portable_math.h"

#include <cmath>

#if defined(__GLIBC__)
constexpr bool MATH_PORTABLE = false;
inline double math_sin(double x) {
    return std::sin(x);
}
inline double math_cos(double x) {
    return std::cos(x);
}
inline double math_tan(double x) {
    return std::tan(x);
}
inline double math_exp(double x) {
    return std::exp(x);
}
inline double math_log(double x) {
    return std::log(x);
}
inline double math_pow(double x, double y) {
    return std::pow(x, y);
}
#else
constexpr bool MATH_PORTABLE = true;
inline double math_sin(double x) {
    return portable_sin(x);
}
inline double math_cos(double x) {
    return portable_cos(x);
}
inline double math_tan(double x) {
    return portable_tan(x);
}
inline double math_exp(double x) {
    return portable_exp(x);
}
inline double math_log(double x) {
    return portable_log(x);
}
inline double math_pow(double x, double y) {
    return portable_pow(x, y);
}
#endif
