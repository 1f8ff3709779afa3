#pragma once

#include <cstdint>

// The elementary functions that shape pixels, with the same bits on every platform and compiler. The C libraries'
// functions differ from one system to another in the last bit (and a pixel that rounds on that bit differs);
// these use only IEEE basic operations (+ - * / sqrt, conversions) and exact bit manipulation, compiled out of
// line without fused multiply-adds, so that the caller's compiler options do not matter.
//
// NaN, infinities, signed zeros and negative arguments give what the C functions give. pow, exp and log on floats
// are correctly rounded. sin and cos on floats, and pow and atan2 on doubles, carry at most about 2^-52 (the
// float functions) or 2^-60 (the double ones) of error into their last rounding: they were correctly rounded for
// every argument measured against long double over the ranges the producer uses, and their tests hold them
// within 0.51 ulp.
namespace img::math {

// x to the power y. Exact cases stay exact: pow(x, 1) is x, pow(x, 2) is x * x, pow(x, -1) is 1 / x, pow(x, 0.5)
// is sqrt(x) for a positive x, and a power that the type holds (pow(10, 2), pow(0.5, 3)) is that value.
float pow(float x, float y) noexcept;
double pow(double x, double y) noexcept;

// e to the x; exp(0) is 1.
float exp(float x) noexcept;

// The natural logarithm; log(1) is 0.
float log(float x) noexcept;

// Sine and cosine of an angle in radians, any finite float however large.
float sin(float x) noexcept;
float cos(float x) noexcept;

// The angle of the point (x, y) in radians, in [-pi, pi].
double atan2(double y, double x) noexcept;

// The nearest whole number, halves away from zero, as std::round gives.
double round(double x) noexcept;

// round(x) as an integer; beyond the int64_t range it saturates, and NaN gives 0.
int64_t llround(double x) noexcept;

// A double argument would be narrowed without a word: these take floats only.
double exp(double) = delete;
double log(double) = delete;
double sin(double) = delete;
double cos(double) = delete;

} // namespace img::math
