// Bit-depth changes within one layout: 8-bit samples enter 16 bits as v << 8 and leave as the high byte.
#include "pixel_convert/portable/table_rows.h"

#include <pixel_convert/portable/colour_pixels.h>
#include <pixel_convert/portable/image_rows.h>
#include <pixel_convert/portable/portable_tables.h>
#include <img/row_levels.h>

namespace pixel_convert::portable {
namespace {


// The sample is promoted to int before the shift, so no bits are lost: 200 becomes 51200, and 255
// becomes 65280 rather than 65535. The __restrict pointers require that the two rows do not
// overlap.
[[gnu::always_inline]] inline void widen_8_to_16_body(uint8_t* __restrict dst, const uint8_t* __restrict src,
                                                      int32_t width) noexcept
{
    for (int32_t x = 0; x < width; ++x)
        store_u16(dst + 2 * x, static_cast<uint16_t>(src[x] << 8));
}

constexpr auto widen_8_to_16 = img::leveled_row<&widen_8_to_16_body>;

// Takes the odd byte, the high one in little-endian order, and drops the low byte without
// rounding: 0x12FF becomes 0x12. Widening and then narrowing returns the original sample.
[[gnu::always_inline]] inline void narrow_16_to_8_body(uint8_t* __restrict dst, const uint8_t* __restrict src,
                                                       int32_t width) noexcept
{
    for (int32_t x = 0; x < width; ++x)
        dst[x] = src[2 * x + 1];
}

constexpr auto narrow_16_to_8 = img::leveled_row<&narrow_16_to_8_body>;

constexpr conversion_fn widen = convert_rows<widen_8_to_16>;
constexpr conversion_fn narrow = convert_rows<narrow_16_to_8>;

} // namespace

// Each pair keeps its mosaic order or grey layout, so one row function serves them all.
conversion_table portable_depth_8_to_16_table()
{
    static constexpr conversion_entry rows[] = {
        table_row("BG16", "BA81", any_size, widen), table_row("GB16", "GBRG", any_size, widen),
        table_row("RG16", "RGGB", any_size, widen), table_row("BA16", "GRBG", any_size, widen),
        table_row("Y16 ", "Y800", any_size, widen), table_row("RAW2", "RAW1", any_size, widen)};
    return rows;
}

// The same six pairs as in portable_depth_8_to_16_table with the sides swapped; a pair added to
// one table needs its mirror here to stay reversible.
conversion_table portable_depth_16_to_8_table()
{
    static constexpr conversion_entry rows[] = {
        table_row("BA81", "BG16", any_size, narrow), table_row("GBRG", "GB16", any_size, narrow),
        table_row("RGGB", "RG16", any_size, narrow), table_row("GRBG", "BA16", any_size, narrow),
        table_row("Y800", "Y16 ", any_size, narrow), table_row("RAW1", "RAW2", any_size, narrow)};
    return rows;
}

} // namespace pixel_convert::portable
