// The portable elementary functions: the C standard's answers at the special values, results
// within one unit in the last place of glibc's, and the same bits wherever they run.
#include "numeric/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

uint64_t bits_of(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Equal as values, with zeros of the same sign and any NaN equal to any other.
bool same(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return bits_of(a) == bits_of(b);
}

// The distance between two finite doubles in units in the last place.
uint64_t ulps_apart(double a, double b) {
    auto ordered = [](double x) {
        int64_t i = static_cast<int64_t>(bits_of(x));
        return i < 0 ? std::numeric_limits<int64_t>::min() - i : i;
    };
    int64_t d = ordered(a) - ordered(b);
    return static_cast<uint64_t>(d < 0 ? -d : d);
}

enum Function { SIN, COS, TAN, EXP, LOG, POW };
const char* const NAMES[] = {"sin", "cos", "tan", "exp", "log", "pow"};

double portable(Function f, double x, double y) {
    switch (f) {
    case SIN:
        return portable_sin(x);
    case COS:
        return portable_cos(x);
    case TAN:
        return portable_tan(x);
    case EXP:
        return portable_exp(x);
    case LOG:
        return portable_log(x);
    case POW:
        return portable_pow(x, y);
    }
    return NaN;
}

double c_library(Function f, double x, double y) {
    switch (f) {
    case SIN:
        return std::sin(x);
    case COS:
        return std::cos(x);
    case TAN:
        return std::tan(x);
    case EXP:
        return std::exp(x);
    case LOG:
        return std::log(x);
    case POW:
        return std::pow(x, y);
    }
    return NaN;
}

TEST(PortableMath, SpecialValuesAreTheCStandards) {
    const struct {
        Function f;
        double x, y, expected;
    } cases[] = {
        {SIN, 0.0, 0, 0.0},
        {SIN, -0.0, 0, -0.0},
        {SIN, INF, 0, NaN},
        {SIN, NaN, 0, NaN},
        {SIN, 1e-300, 0, 1e-300},
        {COS, 0.0, 0, 1.0},
        {COS, -INF, 0, NaN},
        {TAN, -0.0, 0, -0.0},
        {TAN, INF, 0, NaN},
        {EXP, 0.0, 0, 1.0},
        {EXP, -INF, 0, 0.0},
        {EXP, INF, 0, INF},
        {EXP, 710.0, 0, INF},
        {EXP, -746.0, 0, 0.0},
        {EXP, NaN, 0, NaN},
        {EXP, 1.0, 0, 0x1.5bf0a8b145769p+1},
        {LOG, 1.0, 0, 0.0},
        {LOG, 0.0, 0, -INF},
        {LOG, -0.0, 0, -INF},
        {LOG, -1.0, 0, NaN},
        {LOG, INF, 0, INF},
        {LOG, NaN, 0, NaN},
        {LOG, 0x1p-1074, 0, -0x1.74385446d71c3p+9},
        {POW, NaN, 0.0, 1.0},
        {POW, 1.0, NaN, 1.0},
        {POW, NaN, 1.0, NaN},
        {POW, -2.0, 3.0, -8.0},
        {POW, -2.0, 0.5, NaN},
        {POW, 0.25, 6.0, 0x1p-12},
        {POW, 2.0, -1074.0, 0x1p-1074},
        {POW, -0.0, 3.0, -0.0},
        {POW, -0.0, -3.0, -INF},
        {POW, 0.0, -2.0, INF},
        {POW, -0.0, 2.0, 0.0},
        {POW, -1.0, INF, 1.0},
        {POW, 0.5, INF, 0.0},
        {POW, 0.5, -INF, INF},
        {POW, 2.0, INF, INF},
        {POW, -INF, 3.0, -INF},
        {POW, -INF, -3.0, -0.0},
        {POW, INF, -1.0, 0.0},
        {POW, 10.0, 400.0, INF},
        {POW, 10.0, -400.0, 0.0},
    };
    for (const auto& c : cases) {
        double got = portable(c.f, c.x, c.y);
        EXPECT_TRUE(same(got, c.expected))
            << NAMES[c.f] << "(" << c.x << ", " << c.y << ") = " << got << ", not " << c.expected;
    }
}

// A fixed stream of doubles in [lo, hi), the same on every platform (no library distribution).
struct Inputs {
    uint64_t state = 0x9e3779b97f4a7c15ull;
    double next(double lo, double hi) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return lo + (hi - lo) * (static_cast<double>(state >> 11) * 0x1p-53);
    }
};

struct Range {
    Function f;
    double x_lo, x_hi, y_lo, y_hi;
};

// The ranges the render programs give each function (phases, filter angles, decays, levels,
// notes, curve exponents), then wider ones.
const Range RANGES[] = {
    {SIN, 0, 6.3, 0, 0},       {SIN, -1e5, 1e5, 0, 0},     {COS, -20, 20, 0, 0},
    {TAN, 0, 1.5707963, 0, 0}, {TAN, -10, 10, 0, 0},       {EXP, -9, 0, 0, 0},
    {EXP, -700, 700, 0, 0},    {LOG, 0, 0.37, 0, 0},       {LOG, 0.5, 2, 0, 0},
    {LOG, 1, 1e6, 0, 0},       {LOG, 0, 1e-300, 0, 0},     {POW, 0, 1, 6, 6},
    {POW, -1, 0, 5, 5},        {POW, 0.25, 0.25, -30, 30}, {POW, 2, 2, -10, 10},
    {POW, 10, 10, -4, 4},      {POW, 0, 10, -20, 20},
};

TEST(PortableMath, WithinOneUnitInTheLastPlaceOfGlibc) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "glibc is the reference";
#endif
    Inputs inputs;
    for (const Range& r : RANGES) {
        int identical = 0;
        const int count = 200000;
        for (int n = 0; n < count; n++) {
            double x = inputs.next(r.x_lo, r.x_hi);
            double y = inputs.next(r.y_lo, r.y_hi);
            double expected = c_library(r.f, x, y);
            double got = portable(r.f, x, y);
            identical += same(got, expected);
            ASSERT_LE(ulps_apart(got, expected), 1u)
                << NAMES[r.f] << std::hexfloat << "(" << x << ", " << y << ") = " << got
                << ", glibc " << expected;
        }
        std::cout << NAMES[r.f] << " over [" << r.x_lo << ", " << r.x_hi
                  << "): " << 100.0 * identical / count << "% identical to glibc\n";
    }
}

// Every result over all the ranges above, hashed: IEEE double arithmetic alone gives these
// bits on any processor, with any compiler that keeps the operations as written.
TEST(PortableMath, GiveTheSameBitsEverywhere) {
    uint64_t hash = 14695981039346656037ull;
    Inputs inputs;
    for (const Range& r : RANGES) {
        for (int n = 0; n < 20000; n++) {
            double x = inputs.next(r.x_lo, r.x_hi);
            double y = inputs.next(r.y_lo, r.y_hi);
            uint64_t bits = bits_of(portable(r.f, x, y));
            for (int byte = 0; byte < 8; byte++) {
                hash ^= (bits >> (8 * byte)) & 0xff;
                hash *= 1099511628211ull;
            }
        }
    }
    EXPECT_EQ(hash, 0x2785f1f17a5c9619ull) << std::hex << "0x" << hash;
}

} // namespace
