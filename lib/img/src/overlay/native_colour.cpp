/*
 * Converts a colour with red in its lowest byte and alpha in its highest into the luma, YUV or BGR
 * value that pixel writers store. Each result carries the alpha along above its colour bytes, so
 * that whether to draw can be decided from the converted value.
 */
#include "img/overlay/native_colour.h"

#include "img/pixel_value_conversion.h"

#include <algorithm>

namespace img_overlay {
namespace {

struct rgba
{
    int32_t red, green, blue;
    uint32_t alpha;
};

rgba split(uint32_t colour) noexcept
{
    return {static_cast<int32_t>(colour & 0xFFu), static_cast<int32_t>((colour >> 8) & 0xFFu),
            static_cast<int32_t>((colour >> 16) & 0xFFu), colour >> 24};
}

} // namespace

uint32_t luma_value(uint32_t colour) noexcept
{
    const auto c = split(colour);
    const float y = (static_cast<float>(c.red) * 0.299f + static_cast<float>(c.green) * 0.587f) +
                    static_cast<float>(c.blue) * 0.114f;
    return c.alpha << 8 | img_filter::truncate_to_u8(y);
}

uint32_t yuv_value(uint32_t colour) noexcept
{
    const auto c = split(colour);
    // Arithmetic shifts: a negative sum stays negative until it is clamped.
    const int32_t y = (76 * c.red + 150 * c.green + 29 * c.blue) >> 8;
    // 32768 is 128 << 8, the chroma midpoint. The weights add up to 1, so any grey c gives (c +
    // 32768) >> 8 = 128 for both U and V.
    const int32_t u = std::clamp((131 * c.blue - 86 * c.green - 44 * c.red + 32768) >> 8, 0, 255);
    const int32_t v = std::clamp((131 * c.red - 109 * c.green - 21 * c.blue + 32768) >> 8, 0, 255);
    return c.alpha << 24 | static_cast<uint32_t>(v) << 16 | static_cast<uint32_t>(u) << 8 | static_cast<uint32_t>(y);
}

uint32_t bgr_value(uint32_t colour) noexcept
{
    return (colour & 0xFF00FF00u) | (colour & 0xFFu) << 16 | (colour >> 16 & 0xFFu);
}

} // namespace img_overlay
