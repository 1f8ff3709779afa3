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

// The largest magnitude a float parameter without a range of its own (a saturation, a colour matrix entry, a
// tone-mapping intensity) is taken with: beyond any useful value, so every useful one is used as given, and far
// enough inside the float range that the products and sums made of it stay finite (0 x infinity, or infinity -
// infinity, is NaN, and a NaN coefficient a black image).
inline constexpr float parameter_limit = 1e12f;

// Such a parameter held at plus or minus parameter_limit, infinities included; a NaN stands for its neutral value.
constexpr float held_parameter(float v, float neutral) noexcept
{
    return clamp_parameter(v, -parameter_limit, parameter_limit, neutral);
}

} // namespace pixel_convert
