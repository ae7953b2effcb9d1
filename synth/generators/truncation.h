// Truncation of doubles to ints that stays defined for every value.
#pragma once

#include <limits>

// x truncated toward zero; values beyond +-INT_MAX are held there and NaN gives 0.
inline int synth_truncate(double x) {
    constexpr int limit = std::numeric_limits<int>::max();
    if (!(x == x)) return 0;
    if (x <= -limit) return -limit;
    if (x >= limit) return limit;
    return static_cast<int>(x);
}
