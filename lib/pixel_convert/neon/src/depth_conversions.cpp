// Bit-depth changes within one layout: 8-bit samples enter 16 bits as v << 8 and leave as the high byte.
#include "pixel_convert/neon/block_rows.h"
#include "pixel_convert/neon/neon_intrinsics.h"
#include "pixel_convert/neon/neon_tables.h"

#include <pixel_convert/portable/image_rows.h>
#include <pixel_convert/portable/table_rows.h>

namespace pixel_convert::neon {
namespace {

using portable::any_size;
using portable::convert_rows;
using portable::table_row;

// A block is 16 bytes on the 8-bit side and 32 on the 16-bit side. A 40-pixel row runs blocks at
// 0, 16 and 24; a 5-pixel row goes through the buffer once.
constexpr int32_t block_pixels = 16;

void narrow_16_to_8(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    // The de-interleaving load puts the second byte of each little-endian sample in val[1], so the
    // low byte is dropped without rounding: 0x12FF becomes 0x12.
    convert_row_by_blocks<block_pixels, 16, 8>(
        dst, src, width, [](const uint8_t* in, uint8_t* out, int32_t) { vst1q_u8(out, vld2q_u8(in).val[1]); });
}

void widen_8_to_16(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    convert_row_by_blocks<block_pixels, 8, 16>(dst, src, width, [](const uint8_t* in, uint8_t* out, int32_t) {
        // Zero goes in as the low byte, so 255 becomes 65280, not 65535, and narrowing the result
        // gives back the original sample.
        const uint8x16x2_t words = {{vdupq_n_u8(0), vld1q_u8(in)}};
        vst2q_u8(out, words);
    });
}

constexpr conversion_fn narrow = convert_rows<narrow_16_to_8>;
constexpr conversion_fn widen = convert_rows<widen_8_to_16>;

// Samples are never rearranged, so each pair must keep its Bayer pattern; note that "BA81" goes
// with "BG16", while "BA16" goes with "GRBG".
constexpr conversion_entry depth_16_to_8_rows[] = {
    table_row("BA81", "BG16", any_size, narrow), table_row("GBRG", "GB16", any_size, narrow),
    table_row("RGGB", "RG16", any_size, narrow), table_row("GRBG", "BA16", any_size, narrow),
    table_row("Y800", "Y16 ", any_size, narrow), table_row("RAW1", "RAW2", any_size, narrow)};

constexpr conversion_entry depth_8_to_16_rows[] = {
    table_row("BG16", "BA81", any_size, widen), table_row("GB16", "GBRG", any_size, widen),
    table_row("RG16", "RGGB", any_size, widen), table_row("BA16", "GRBG", any_size, widen),
    table_row("Y16 ", "Y800", any_size, widen), table_row("RAW2", "RAW1", any_size, widen)};

} // namespace

conversion_table neon_table_16bit_to_8bit()
{
    return depth_16_to_8_rows;
}

conversion_table neon_table_8bit_to_16bit()
{
    return depth_8_to_16_rows;
}

} // namespace pixel_convert::neon
