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

} // namespace pixel_convert
