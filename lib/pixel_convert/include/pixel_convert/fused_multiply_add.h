#pragma once
#include <bit>
#include <cmath>
#include <cstdint>

namespace pixel_convert {

// b * c + a rounded once, as a fused multiply-add instruction does, from double arithmetic alone, so that it gives
// the same bits on every platform: the C libraries' fmaf are not all exact (mingw-w64's rounds twice). The product
// of two floats is exact in a double; the sum is rounded to odd (a double whose last bit is set stands for every
// value between its neighbours), which then rounds to the float nearest the exact sum.
inline float exact_fmaf(float b, float c, float a) noexcept
{
    const double product = static_cast<double>(b) * static_cast<double>(c);
    const double addend = a;
    const double sum = product + addend;
    if (!std::isfinite(sum))
        return static_cast<float>(sum);
    // What the rounded sum lost, exactly (two-sum).
    const double addend_part = sum - product;
    const double lost = (product - (sum - addend_part)) + (addend - addend_part);
    if (lost == 0.0 || (std::bit_cast<std::uint64_t>(sum) & 1) != 0)
        return static_cast<float>(sum);
    return static_cast<float>(std::nextafter(sum, lost > 0.0 ? HUGE_VAL : -HUGE_VAL));
}

} // namespace pixel_convert
