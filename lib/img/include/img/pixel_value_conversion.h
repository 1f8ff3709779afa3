#pragma once

#include <bit>
#include <cstdint>

// Float-to-byte conversions of pixel values. Casting a NaN, an infinity or an out-of-range float to an integer is
// undefined, so every value is range-checked before it is converted.
namespace img_filter {

// The nearest signed 32-bit integer, halves away from zero, clamped to 0..255. A value that is not a number,
// infinite or outside the 32-bit range has no nearest integer and gives 0. Written with integer masks on the
// float's bits, without branches or calls, so that rows of it vectorize.
inline uint8_t round_to_u8(float value) noexcept
{
    // Non-negative floats order like their bit patterns; negative ones (sign bit set) and NaNs (exponent all
    // ones) compare above 2^31 as unsigned patterns. Negative values would round to 0 or below anyway.
    constexpr uint32_t two_pow_31 = 0x4F000000u;
    constexpr int32_t two_pow_8 = 0x43800000; // 256.0f: every value from here on gives 255
    const auto bits = std::bit_cast<int32_t>(value);
    const int32_t in_range = -static_cast<int32_t>(static_cast<uint32_t>(bits) < two_pow_31);
    const int32_t checked = bits & in_range;
    const int32_t above = -static_cast<int32_t>(checked > two_pow_8);
    const int32_t limited = (checked & ~above) | (two_pow_8 & above);
    // Doubling is exact: the integer part of 2x, plus one, halved, is x rounded with halves away from zero.
    const auto twice = static_cast<int32_t>(std::bit_cast<float>(limited) * 2.0f);
    const int32_t rounded = (twice + 1) >> 1;
    return static_cast<uint8_t>(rounded - (rounded >> 8)); // 256 becomes 255
}

// Fraction dropped, clamped to 0..255; NaN gives 0.
inline uint8_t truncate_to_u8(float value) noexcept
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<uint8_t>(value);
}

} // namespace img_filter
