#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

// The luma and colour-difference formulas of the conversions from colour images.
namespace pixel_convert::portable {

// The float weights, bit for bit; products are rounded to float and summed red, green, then blue.
inline constexpr float luma_weight_red = std::bit_cast<float>(0x3E991687u);   // 0.299
inline constexpr float luma_weight_green = std::bit_cast<float>(0x3F1645A2u); // 0.587
inline constexpr float luma_weight_blue = std::bit_cast<float>(0x3DE978D5u);  // 0.114

inline float float_luma_sum(float red, float green, float blue) noexcept
{
    return (red * luma_weight_red + green * luma_weight_green) + blue * luma_weight_blue;
}

// Clamping the float before the truncation gives the same integer as clamping after it, and the float
// clamp is one vector instruction each way.
inline uint8_t float_luma8(uint8_t red, uint8_t green, uint8_t blue) noexcept
{
    const float s = float_luma_sum(red, green, blue) + 0.5f;
    return static_cast<uint8_t>(static_cast<int32_t>(std::min(std::max(s, 0.0f), 255.0f)));
}

// From 16-bit channels to 8 bits: the sum is scaled by 1/256 before rounding.
inline uint8_t float_luma8_of16(uint16_t red, uint16_t green, uint16_t blue) noexcept
{
    const float s = float_luma_sum(red, green, blue) * 0.00390625f + 0.5f;
    return static_cast<uint8_t>(std::clamp(static_cast<int32_t>(s), 0, 255));
}

inline uint16_t float_luma16(uint16_t red, uint16_t green, uint16_t blue) noexcept
{
    const float s = float_luma_sum(red, green, blue) + 0.5f;
    return static_cast<uint16_t>(std::clamp(static_cast<int32_t>(s), 0, 65535));
}

// The integer luma of the deep mono and YUV targets: weights adding up to 255, so white gives 65025.
inline constexpr uint32_t integer_luma_red = 76;
inline constexpr uint32_t integer_luma_green = 150;
inline constexpr uint32_t integer_luma_blue = 29;

inline uint16_t integer_luma16(uint8_t red, uint8_t green, uint8_t blue) noexcept
{
    return static_cast<uint16_t>(integer_luma_red * red + integer_luma_green * green + integer_luma_blue * blue);
}

struct yuv_sample
{
    uint8_t y = 0;
    uint8_t u = 0;
    uint8_t v = 0;
};

// Arithmetic right shifts (toward minus infinity), then the clamp.
inline yuv_sample yuv_of(uint8_t red, uint8_t green, uint8_t blue) noexcept
{
    const int32_t r = red;
    const int32_t g = green;
    const int32_t b = blue;
    return {static_cast<uint8_t>(integer_luma16(red, green, blue) >> 8),
            static_cast<uint8_t>(std::clamp((131 * b - 86 * g - 44 * r + 32768) >> 8, 0, 255)),
            static_cast<uint8_t>(std::clamp((131 * r - 109 * g - 21 * b + 32768) >> 8, 0, 255))};
}

} // namespace pixel_convert::portable
