// The elementary functions in double arithmetic alone. Each reduces its argument exactly (or to
// about 2^-65 of it), evaluates a Taylor series whose leading terms are carried as unevaluated
// pairs hi + lo, and rounds once at the end: the result is within about 0.51 units in the last
// place, so it is the correctly rounded one but for the rare inputs whose exact value lies next
// to a rounding boundary. Every operation is an IEEE double add, multiply or divide, written
// in the order it must happen (the build forbids contraction into fused multiply-adds).
#include "numeric/portable_math.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// An unevaluated sum hi + lo with |lo| far below ulp(hi).
struct Pair {
    double hi;
    double lo;
};

// a + b exactly.
Pair two_sum(double a, double b) {
    double s = a + b;
    double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a + b exactly, for |a| >= |b|.
Pair fast_two_sum(double a, double b) {
    double s = a + b;
    return {s, b - (s - a)};
}

// a as two halves of at most 26 significant bits (Veltkamp's split).
Pair split(double a) {
    double c = 134217729.0 * a; // 2^27 + 1
    double hi = c - (c - a);
    return {hi, a - hi};
}

// a * b exactly (Dekker's product, for |a|, |b| below 2^995).
Pair two_product(double a, double b) {
    double p = a * b;
    Pair x = split(a);
    Pair y = split(b);
    double e = (((x.hi * y.hi - p) + x.hi * y.lo) + x.lo * y.hi) + x.lo * y.lo;
    return {p, e};
}

// (a.hi + a.lo) / (b.hi + b.lo), rounded once.
double divide(Pair a, Pair b) {
    a = fast_two_sum(a.hi, a.lo);
    b = fast_two_sum(b.hi, b.lo);
    double q = a.hi / b.hi;
    Pair p = two_product(q, b.hi);
    double rest = (((a.hi - p.hi) - p.lo) + a.lo) - q * b.lo;
    return q + rest / b.hi;
}

// x rounded to the nearest integer, ties to even, for |x| < 2^51.
double nearest_integer(double x) {
    const double shift = 0x1.8p52;
    return (x + shift) - shift;
}

uint64_t bits_of(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

double double_of(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// 2^e for -1022 <= e <= 1023.
double power_of_two(int e) {
    return double_of(static_cast<uint64_t>(e + 1023) << 52);
}

// m * 2^e, for m in [0.5, 2] and any e: exact unless the result is subnormal, where it is
// rounded once more.
double scale(double m, int e) {
    if (e > 1023) return m * power_of_two(1023) * power_of_two(e - 1023);
    if (e < -1022) return m * power_of_two(e + 1000) * power_of_two(-1000);
    return m * power_of_two(e);
}

constexpr double INFINITE = std::numeric_limits<double>::infinity();
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// ln 2 in two parts; the first has 21 significant bits, so that its product with any integer
// below 2^11 (an exponent or a reduction count) is exact.
constexpr double LN2_HI = 0x1.62e42p-1;
constexpr double LN2_LO = 0x1.fdf473de6af28p-22;
constexpr double INV_LN2 = 0x1.71547652b82fep+0;

// pi/2 in three parts, the first two with 33 significant bits: for the reduction counts used
// here (below 2^20) their products are exact, and the three give pi/2 to 119 bits.
constexpr double PIO2_1 = 0x1.921fb544p+0;
constexpr double PIO2_2 = 0x1.0b4611a6p-34;
constexpr double PIO2_3 = 0x1.3198a2e037073p-69;
constexpr double TWO_OVER_PI = 0x1.45f306dc9c883p-1;
constexpr double PI_OVER_4 = 0x1.921fb54442d18p-1;
constexpr double TWO_PI = 0x1.921fb54442d18p+2;
// Past 2^19 pi/2 the reduction counts would leave the exact range of PIO2_1 and PIO2_2.
constexpr double REDUCTION_LIMIT = 0x1.921fb544p+19;

constexpr double SQRT2 = 0x1.6a09e667f3bcdp+0;

// exp(hi + lo), |lo| far below ulp(hi).
double exp_pair(double hi, double lo) {
    if (hi != hi) return hi + hi;
    if (hi > 709.782712893384) return INFINITE;
    if (hi < -745.1332191019412) return 0.0;
    if (std::fabs(hi) < 0x1p-54) return 1.0 + hi;

    // hi + lo = k ln 2 + r with |r| <= ln 2 / 2. x - k LN2_HI is exact: k LN2_HI is, and it
    // lies within a factor of two of hi.
    double k = nearest_integer(hi * INV_LN2);
    Pair r = two_sum(hi - k * LN2_HI, -(k * LN2_LO));
    r.lo += lo;

    // exp(a) = 1 + a + a^2/2 + a^3/3! + a^4 (1/4! + a/5! + ... + a^11/15!), the rest below
    // 2^-66; the terms to a^3 as pairs.
    double a = r.hi;
    Pair square = two_product(a, a);
    Pair cube = two_product(square.hi, a);
    cube.lo += square.lo * a;
    double c3 = cube.hi / 6.0;
    Pair p = two_product(c3, 6.0);
    double c3_lo = (((cube.hi - p.hi) - p.lo) + cube.lo) / 6.0;
    double q = 0x1.ae7f3e733b81fp-41;
    q = q * a + 0x1.93974a8c07c9dp-37;
    q = q * a + 0x1.6124613a86d09p-33;
    q = q * a + 0x1.1eed8eff8d898p-29;
    q = q * a + 0x1.ae64567f544e4p-26;
    q = q * a + 0x1.27e4fb7789f5cp-22;
    q = q * a + 0x1.71de3a556c734p-19;
    q = q * a + 0x1.a01a01a01a01ap-16;
    q = q * a + 0x1.a01a01a01a01ap-13;
    q = q * a + 0x1.6c16c16c16c17p-10;
    q = q * a + 0x1.1111111111111p-7;
    q = q * a + 0x1.5555555555555p-5;
    q = q * square.hi * square.hi;
    Pair one_plus_a = fast_two_sum(1.0, a);
    Pair head = two_sum(one_plus_a.hi, square.hi * 0.5);
    Pair sum = two_sum(head.hi, c3);
    // exp(a + r.lo) = exp(a) (1 + r.lo + ...).
    double tail =
        (((((one_plus_a.lo + head.lo) + sum.lo) + square.lo * 0.5) + c3_lo) + q) + r.lo * sum.hi;
    return scale(sum.hi + tail, static_cast<int>(k));
}

// log(m) for m in [sqrt(1/2), sqrt(2)], as a pair good to about 2^-64 of it: with
// s = (m - 1) / (m + 1), log(m) = 2 atanh(s) = 2s + 2s^3/3 + 2s^5/5 + ...
Pair log_near_one(double m) {
    double f = m - 1.0; // exact
    if (f == 0.0) return {0.0, 0.0};
    Pair d = fast_two_sum(2.0, f);
    double s = f / d.hi;
    Pair p = two_product(s, d.hi);
    double s_lo = (((f - p.hi) - p.lo) - s * d.lo) / d.hi;

    // 2s^3/3 as a pair; |s| <= 0.1716, so it is below 0.0034 of 2s.
    Pair s2 = two_product(s, s);
    Pair s3 = two_product(s2.hi, s);
    s3.lo += s2.lo * s;
    Pair c3 = two_product(s3.hi, 0x1.5555555555555p-1);
    c3.lo += s3.lo * 0x1.5555555555555p-1 + s3.hi * 0x1.5555555555555p-55;

    // 2s^5/5 + ... + 2s^27/27, below 1.2e-5 of 2s; the rest below 2^-74.
    double z = s2.hi;
    double q = 0x1.2f684bda12f68p-4;
    q = q * z + 0x1.47ae147ae147bp-4;
    q = q * z + 0x1.642c8590b2164p-4;
    q = q * z + 0x1.8618618618618p-4;
    q = q * z + 0x1.af286bca1af28p-4;
    q = q * z + 0x1.e1e1e1e1e1e1ep-4;
    q = q * z + 0x1.1111111111111p-3;
    q = q * z + 0x1.3b13b13b13b14p-3;
    q = q * z + 0x1.745d1745d1746p-3;
    q = q * z + 0x1.c71c71c71c71cp-3;
    q = q * z + 0x1.2492492492492p-2;
    q = q * z + 0x1.999999999999ap-2;
    double rest = s3.hi * z * q;

    Pair sum = fast_two_sum(2.0 * s, c3.hi);
    // The derivative of 2s + 2s^3/3 carries s_lo: (2 + 2s^2) s_lo.
    double lo = (((sum.lo + c3.lo) + rest) + 2.0 * s_lo) + 2.0 * z * s_lo;
    return fast_two_sum(sum.hi, lo);
}

// log(x) for finite x > 0, as a pair.
Pair log_pair(double x) {
    int e = 0;
    if (x < 0x1p-1022) {
        x *= 0x1p54;
        e = -54;
    }
    uint64_t b = bits_of(x);
    e += static_cast<int>(b >> 52) - 1023;
    double m = double_of((b & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
    if (m > SQRT2) {
        m *= 0.5;
        e += 1;
    }
    Pair lm = log_near_one(m);
    Pair sum = two_sum(e * LN2_HI, lm.hi);
    return fast_two_sum(sum.hi, (sum.lo + lm.lo) + e * LN2_LO);
}

// sin(r) and cos(r) for |r| <= pi/4 + a little, r = hi + lo, as pairs.
Pair sin_near_zero(double hi, double lo) {
    Pair r2 = two_product(hi, hi);
    Pair r3 = two_product(r2.hi, hi);
    r3.lo += r2.lo * hi;
    // r^3/6 as a pair.
    double c3 = r3.hi / 6.0;
    Pair p = two_product(c3, 6.0);
    double c3_lo = (((r3.hi - p.hi) - p.lo) + r3.lo) / 6.0;
    // r^5/5! - r^7/7! + ... + r^21/21!, the rest below 2^-70 of r.
    double z = r2.hi;
    double q = 0x1.71b8ef6dcf572p-66;
    q = q * z - 0x1.2f49b46814157p-57;
    q = q * z + 0x1.952c77030ad4ap-49;
    q = q * z - 0x1.ae7f3e733b81fp-41;
    q = q * z + 0x1.6124613a86d09p-33;
    q = q * z - 0x1.ae64567f544e4p-26;
    q = q * z + 0x1.71de3a556c734p-19;
    q = q * z - 0x1.a01a01a01a01ap-13;
    q = q * z + 0x1.1111111111111p-7;
    q = q * z * z * hi;
    Pair head = fast_two_sum(hi, -c3);
    // sin(hi + lo) = sin(hi) + lo cos(hi).
    double tail = ((head.lo - c3_lo) + q) + lo * (1.0 - 0.5 * z * (1.0 - z / 12.0));
    return {head.hi, tail};
}

Pair cos_near_zero(double hi, double lo) {
    Pair r2 = two_product(hi, hi);
    // r^4/24 as a pair.
    Pair r4 = two_product(r2.hi, r2.hi);
    r4.lo += 2.0 * r2.hi * r2.lo;
    double c4 = r4.hi / 24.0;
    Pair p = two_product(c4, 24.0);
    double c4_lo = (((r4.hi - p.hi) - p.lo) + r4.lo) / 24.0;
    // -r^6/6! + r^8/8! - ... + r^20/20!, the rest below 2^-70.
    double z = r2.hi;
    double q = 0x1.e542ba4020225p-62;
    q = q * z - 0x1.6827863b97d97p-53;
    q = q * z + 0x1.ae7f3e733b81fp-45;
    q = q * z - 0x1.93974a8c07c9dp-37;
    q = q * z + 0x1.1eed8eff8d898p-29;
    q = q * z - 0x1.27e4fb7789f5cp-22;
    q = q * z + 0x1.a01a01a01a01ap-16;
    q = q * z - 0x1.6c16c16c16c17p-10;
    q = q * z * r4.hi;
    Pair head = fast_two_sum(1.0, -0.5 * r2.hi);
    Pair with_c4 = fast_two_sum(head.hi, c4);
    // cos(hi + lo) = cos(hi) - lo sin(hi).
    double tail = ((((head.lo - 0.5 * r2.lo) + with_c4.lo) + c4_lo) + q) - lo * (hi - hi * z / 6.0);
    return {with_c4.hi, tail};
}

// x = k pi/2 + r, |r| <= pi/4 (a little more for the largest x), for |x| < REDUCTION_LIMIT;
// beyond it, x is first taken modulo the double nearest 2 pi (exactly, by fmod), which keeps
// the result the same everywhere at the cost of its last bits.
struct Reduced {
    int quadrant;
    Pair r;
};

Reduced reduce(double x) {
    if (std::fabs(x) <= PI_OVER_4) return {0, {x, 0.0}};
    if (!(std::fabs(x) < REDUCTION_LIMIT)) x = std::fmod(x, TWO_PI);
    double k = nearest_integer(x * TWO_OVER_PI);
    // x - k PIO2_1 and k PIO2_2 are exact; the pair keeps their difference exactly.
    Pair r = two_sum(x - k * PIO2_1, -(k * PIO2_2));
    Pair t = fast_two_sum(r.hi, r.lo - k * PIO2_3);
    return {static_cast<int>(static_cast<int64_t>(k) & 3), t};
}

} // namespace

double portable_sin(double x) {
    if (std::fabs(x) < 0x1p-27) return x;
    if (!std::isfinite(x)) return x - x;
    Reduced d = reduce(x);
    Pair v = (d.quadrant & 1) ? cos_near_zero(d.r.hi, d.r.lo) : sin_near_zero(d.r.hi, d.r.lo);
    double y = v.hi + v.lo;
    return (d.quadrant & 2) ? -y : y;
}

double portable_cos(double x) {
    if (std::fabs(x) < 0x1p-27) return 1.0;
    if (!std::isfinite(x)) return x - x;
    Reduced d = reduce(x);
    Pair v = (d.quadrant & 1) ? sin_near_zero(d.r.hi, d.r.lo) : cos_near_zero(d.r.hi, d.r.lo);
    double y = v.hi + v.lo;
    return ((d.quadrant + 1) & 2) ? -y : y;
}

double portable_tan(double x) {
    if (std::fabs(x) < 0x1p-27) return x;
    if (!std::isfinite(x)) return x - x;
    Reduced d = reduce(x);
    Pair s = sin_near_zero(d.r.hi, d.r.lo);
    Pair c = cos_near_zero(d.r.hi, d.r.lo);
    if (d.quadrant & 1) return -divide(c, s);
    return divide(s, c);
}

double portable_exp(double x) {
    return exp_pair(x, 0.0);
}

double portable_log(double x) {
    if (x != x || x == INFINITE) return x + x;
    if (x < 0) return NOT_A_NUMBER;
    if (x == 0) return -INFINITE;
    Pair l = log_pair(x);
    return l.hi + l.lo;
}

namespace {

bool is_integer(double y) {
    return std::floor(y) == y;
}

// For an integer y.
bool is_odd(double y) {
    return std::fabs(y) < 0x1p53 && (static_cast<int64_t>(y) & 1) != 0;
}

} // namespace

double portable_pow(double x, double y) {
    if (y == 0 || x == 1) return 1.0;
    if (x != x || y != y) return x + y;
    double ax = std::fabs(x);
    if (std::isinf(y)) {
        if (ax == 1) return 1.0;
        return (ax < 1) == (y < 0) ? INFINITE : 0.0;
    }
    bool odd = is_integer(y) && is_odd(y);
    if (x == 0 || std::isinf(x)) {
        // 0^y and inf^y: 0 or inf, with x's sign for an odd integer y.
        double magnitude = (x == 0) == (y < 0) ? INFINITE : 0.0;
        return odd && std::signbit(x) ? -magnitude : magnitude;
    }
    if (x < 0 && !is_integer(y)) return NOT_A_NUMBER;

    Pair l = log_pair(ax);
    // y log|x| as a pair; past about 2^10 in size it under- or overflows anyway, so y's
    // products stay far from the range where two_product could overflow.
    double hi;
    double lo;
    if (std::fabs(y) < 0x1p900) {
        Pair p = two_product(y, l.hi);
        Pair t = fast_two_sum(p.hi, p.lo + y * l.lo);
        hi = t.hi;
        lo = t.lo;
    } else {
        hi = y * l.hi;
        lo = 0.0;
    }
    double magnitude = exp_pair(hi, lo);
    return x < 0 && odd ? -magnitude : magnitude;
}
