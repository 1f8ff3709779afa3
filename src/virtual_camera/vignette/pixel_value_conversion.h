#pragma once

#include <cmath>
#include <cstdint>

// Float-to-byte conversions of pixel values. Casting a NaN, an infinity or an out-of-range float to an integer is
// undefined, so every value is clamped in the floating-point domain first; NaN gives 0.
namespace img_filter {

// Nearest integer, halves away from zero, clamped to 0..255.
inline uint8_t round_to_u8(float value) noexcept
{
    if (!(value > 0.0f)) // NaN, zero and everything negative
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<uint8_t>(std::round(value));
}

// Fraction dropped, clamped to 0..255.
inline uint8_t truncate_to_u8(float value) noexcept
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<uint8_t>(value);
}

} // namespace img_filter
