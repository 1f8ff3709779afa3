// HSV to colour, in 15-bit integer fixed point.
#include "named_rows.h"

#include <pixel_convert/portable/image_rows.h>
#include <pixel_convert/portable/portable_tables.h>

namespace pixel_convert::portable {
namespace {

using namespace named;

constexpr uint32_t widen_to_15_bits(uint32_t c) noexcept
{
    return c * 128 + (c >> 1);
}

// Writes blue, green, red, 255.
inline void hsv_to_bgr(uint8_t* out, uint8_t h, uint8_t s, uint8_t v) noexcept
{
    const uint32_t hue = widen_to_15_bits(h), sat = widen_to_15_bits(s), val = widen_to_15_bits(v);
    const uint32_t sector = hue / 5461;
    const uint32_t f6 = hue % 5461 * 6;
    const auto p = static_cast<uint8_t>((32767 - sat) * val >> 22);
    const auto q = static_cast<uint8_t>((32767 - (f6 * sat >> 15)) * val >> 22);
    const auto t = static_cast<uint8_t>((32767 - ((32767 - f6) * sat >> 15)) * val >> 22);
    uint8_t red = v, green = t, blue = p; // sector 0, and 6 for the last two hues
    switch (sector) {
    case 1: red = q, green = v, blue = p; break;
    case 2: red = p, green = v, blue = t; break;
    case 3: red = p, green = q, blue = v; break;
    case 4: red = t, green = p, blue = v; break;
    case 5: red = v, green = p, blue = q; break;
    default: break;
    }
    out[0] = blue;
    out[1] = green;
    out[2] = red;
    out[3] = 255;
}

template <int SrcBytes>
void hsv_row_to_bgra32(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    for (int32_t x = 0; x < width; ++x, src += SrcBytes)
        hsv_to_bgr(dst + 4 * x, src[0], src[1], src[2]);
}

} // namespace

conversion_table portable_hsv_to_bgr_table()
{
    static constexpr conversion_entry rows[] = {table_row("BGR4", "HSV4", any_size, convert_rows<hsv_row_to_bgra32<4>>),
                                                table_row("BGR4", "HSV3", any_size, convert_rows<hsv_row_to_bgra32<3>>)};
    return rows;
}

} // namespace pixel_convert::portable
