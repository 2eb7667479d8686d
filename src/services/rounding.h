// The three ways a value becomes a whole number in this program. Every
// calculation uses one of these so results match stored scores exactly.
#pragma once

#include <cmath>
#include <cstdint>

namespace sv {

// Nearest integer, halves to the even neighbour (IEEE default rounding).
inline int64_t roundeven(double x)
{
    return static_cast<int64_t>(std::nearbyint(x));
}

// Nearest 32-bit integer, halves to even; values out of range saturate.
inline int32_t roundeven32(double x)
{
    const double r = std::nearbyint(x);
    if (!(r == r)) return 0;
    if (r >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// a * b / c in 64 bits, rounded half away from zero. Returns -1 when c is 0
// or the result does not fit 32 bits, as the classic MulDiv does.
inline int32_t muldiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0) return -1;
    const int64_t p = static_cast<int64_t>(a) * b;
    int64_t q = p / c;
    const int64_t r = p % c;
    // |2r| >= |c| means the fractional part is one half or more.
    if (2 * (r < 0 ? -r : r) >= (c < 0 ? -static_cast<int64_t>(c) : c)) {
        q += ((p < 0) != (c < 0)) ? -1 : 1;
    }
    if (q > INT32_MAX || q < INT32_MIN) return -1;
    return static_cast<int32_t>(q);
}

// Nearest 32-bit integer, halves away from zero.
inline int32_t roundaway(double x)
{
    const double sign = x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
    return static_cast<int32_t>(sign * std::floor(std::fabs(x) + 0.5));
}

// Integer division truncating toward zero; a zero divisor gives 0.
inline int64_t divtrunc(int64_t a, int64_t b)
{
    return b == 0 ? 0 : a / b;
}

} // namespace sv
