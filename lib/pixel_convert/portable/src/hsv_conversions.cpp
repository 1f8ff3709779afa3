// HSV to colour, in 15-bit integer fixed point.
#include "pixel_convert/portable/table_rows.h"

#include <pixel_convert/portable/image_rows.h>
#include <pixel_convert/portable/portable_tables.h>

namespace pixel_convert::portable {
namespace {


constexpr uint32_t widen_to_15_bits(uint32_t c) noexcept
{
    return c * 128 + (c >> 1);
}

// Which of v, t, p, q each sector takes for red, green and blue; the last two hues give sector 6, read as 0.
enum hsv_term : uint8_t { term_v, term_t, term_p, term_q };
constexpr uint8_t sector_terms[7][3] = {
    {term_v, term_t, term_p}, {term_q, term_v, term_p}, {term_p, term_v, term_t}, {term_p, term_q, term_v},
    {term_t, term_p, term_v}, {term_v, term_p, term_q}, {term_v, term_t, term_p},
};

// Writes blue, green, red, 255; the sector picks its terms by table, so no branch depends on the hue.
inline void hsv_to_bgr(uint8_t* out, uint8_t h, uint8_t s, uint8_t v) noexcept
{
    const uint32_t hue = widen_to_15_bits(h), sat = widen_to_15_bits(s), val = widen_to_15_bits(v);
    const uint32_t sector = hue / 5461;
    const uint32_t f6 = hue % 5461 * 6;
    const uint8_t terms[4] = {v, static_cast<uint8_t>((32767 - ((32767 - f6) * sat >> 15)) * val >> 22),
                              static_cast<uint8_t>((32767 - sat) * val >> 22),
                              static_cast<uint8_t>((32767 - (f6 * sat >> 15)) * val >> 22)};
    const uint8_t* pick = sector_terms[sector];
    out[0] = terms[pick[2]];
    out[1] = terms[pick[1]];
    out[2] = terms[pick[0]];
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
