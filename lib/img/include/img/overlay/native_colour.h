#pragma once

#include <cstdint>

// Conversions of an overlay colour (red in bits 0-7, green 8-15, blue 16-23, alpha 24-31) into the values that the
// pixel writers store; each keeps the colour's alpha so that a writer can tell whether to draw it.
namespace img_overlay {

// Alpha in bits 8-15, luma in bits 0-7.
uint32_t luma_value(uint32_t colour) noexcept;
// Alpha in bits 24-31, V 16-23, U 8-15, Y 0-7.
uint32_t yuv_value(uint32_t colour) noexcept;
// Alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
uint32_t bgr_value(uint32_t colour) noexcept;

constexpr bool luma_drawn(uint32_t value) noexcept
{
    return (value & 0xFF00u) != 0;
}

constexpr bool yuv_or_bgr_drawn(uint32_t value) noexcept
{
    return (value & 0xFF000000u) != 0;
}

} // namespace img_overlay
