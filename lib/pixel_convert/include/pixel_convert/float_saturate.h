#pragma once

#include <algorithm>

namespace pixel_convert {

// Truncation of a float into [0, top]; NaN and negatives give 0, so no conversion is ever undefined.
template <typename T>
constexpr T saturate_truncate(float v, float top) noexcept
{
    if (!(v > 0.f))
        return 0;
    return static_cast<T>(std::min(v, top));
}

// A float parameter limited to [low, high]; infinities take the nearer end. A NaN has no place in the range and
// stands for the parameter's neutral value, which std::clamp would pass on as NaN.
constexpr float clamp_parameter(float v, float low, float high, float neutral) noexcept
{
    return v != v ? neutral : std::clamp(v, low, high);
}

} // namespace pixel_convert
