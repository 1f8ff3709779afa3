// Mono to colour expansion: every channel takes the sample, 8-bit colour from the high byte of 16-bit samples.
#include "pixel_convert/portable/table_rows.h"
#include <img/vector_shuffle.h>

#include <pixel_convert/portable/byte_vectors.h>
#include <pixel_convert/portable/colour_pixels.h>
#include <pixel_convert/portable/image_rows.h>
#include <pixel_convert/portable/portable_tables.h>
#include <img/row_levels.h>

namespace pixel_convert::portable {
namespace {


// Sixteen samples become 48 bytes by three byte shuffles.
[[gnu::always_inline]] inline void mono8_to_bgr24_body(uint8_t* __restrict dst, const uint8_t* __restrict src,
                                                       int32_t width) noexcept
{
    // Output byte n of the 48 takes sample n / 3, so samples 5 and 10 straddle two stores: sample
    // 5 puts one byte at the end of the first and two at the start of the second, and sample 10
    // puts two in the second and one in the third.
    constexpr u8x16 first = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5};
    constexpr u8x16 second = {5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10};
    constexpr u8x16 third = {10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15};
    int32_t x = 0;
    // A step is taken only while sixteen whole samples remain, so neither the load nor the 48
    // bytes stored reach past the row. With a width of 35, two steps cover 32 pixels and the loop
    // below does the last three.
    for (; x + 16 <= width; x += 16) {
        const u8x16 v = load_u8x16(src + x);
        store_u8x16(dst + 3 * x, IMG_VECTOR_SHUFFLE(v, first));
        store_u8x16(dst + 3 * x + 16, IMG_VECTOR_SHUFFLE(v, second));
        store_u8x16(dst + 3 * x + 32, IMG_VECTOR_SHUFFLE(v, third));
    }
    for (; x < width; ++x)
        dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = src[x];
}

constexpr auto mono8_to_bgr24 = img::leveled_row<&mono8_to_bgr24_body>;

// Sixteen samples become 64 bytes by four byte shuffles, alpha set after.
[[gnu::always_inline]] inline void mono8_to_bgra32_body(uint8_t* __restrict dst, const uint8_t* __restrict src,
                                                        int32_t width) noexcept
{
    // The shuffle copies the sample into the alpha byte as well; OR with 255 then forces that byte
    // to full, while OR with 0 leaves the colour bytes as they are.
    constexpr u8x16 opaque = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const u8x16 v = load_u8x16(src + x);
        // Each q covers four samples and 16 output bytes: q = 1 repeats samples 4 to 7 four times
        // each and stores them 16 bytes into the step.
        for (uint8_t q = 0; q < 4; ++q) {
            const uint8_t a = static_cast<uint8_t>(4 * q), b = static_cast<uint8_t>(a + 1),
                          c = static_cast<uint8_t>(a + 2), d = static_cast<uint8_t>(a + 3);
            const u8x16 spread = {a, a, a, a, b, b, b, b, c, c, c, c, d, d, d, d};
            store_u8x16(dst + 4 * x + 16 * q, IMG_VECTOR_SHUFFLE(v, spread) | opaque);
        }
    }
    // The multiplication repeats the sample in the three low bytes without a carry: 0x12 gives
    // 0x121212, and with alpha 0xFF121212. In little-endian order alpha lands in the fourth byte,
    // matching the vector steps above.
    for (; x < width; ++x)
        store_as<uint32_t>(dst + 4 * x, src[x] * 0x010101u | 0xFF000000u);
}

constexpr auto mono8_to_bgra32 = img::leveled_row<&mono8_to_bgra32_body>;

[[gnu::always_inline]] inline void mono8_to_rgb64_body(uint8_t* __restrict dst, const uint8_t* __restrict src,
                                                       int32_t width) noexcept
{
    // The sample goes into the high byte of each 16-bit channel and the low byte stays zero, so
    // 0x12 becomes 0x1200 and 255 becomes 0xFF00, not 0xFFFF. The top 16 bits are the full alpha.
    for (int32_t x = 0; x < width; ++x)
        store_as<uint64_t>(dst + 8 * x, uint64_t{src[x]} * 0x0000'0100'0100'0100u | 0xFFFF'0000'0000'0000u);
}

constexpr auto mono8_to_rgb64 = img::leveled_row<&mono8_to_rgb64_body>;

[[gnu::always_inline]] inline void mono16_to_bgr24_body(uint8_t* __restrict dst, const uint8_t* __restrict src,
                                                        int32_t width) noexcept
{
    // The high byte is the second one of a little-endian sample. The low byte is dropped without
    // rounding, so 0x12FF gives 0x12.
    for (int32_t x = 0; x < width; ++x)
        dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = src[2 * x + 1];
}

constexpr auto mono16_to_bgr24 = img::leveled_row<&mono16_to_bgr24_body>;

[[gnu::always_inline]] inline void mono16_to_bgra32_body(uint8_t* __restrict dst, const uint8_t* __restrict src,
                                                         int32_t width) noexcept
{
    for (int32_t x = 0; x < width; ++x)
        store_as<uint32_t>(dst + 4 * x, src[2 * x + 1] * 0x010101u | 0xFF000000u);
}

constexpr auto mono16_to_bgra32 = img::leveled_row<&mono16_to_bgra32_body>;

[[gnu::always_inline]] inline void mono16_to_rgb64_body(uint8_t* __restrict dst, const uint8_t* __restrict src,
                                                        int32_t width) noexcept
{
    // A 16-bit sample fills its channel exactly, so the three copies cannot carry into each other:
    // 0xABCD becomes 0xABCDABCDABCD below the alpha.
    for (int32_t x = 0; x < width; ++x)
        store_as<uint64_t>(dst + 8 * x, uint64_t{load_u16(src + 2 * x)} * 0x0000'0001'0001'0001u |
                                            0xFFFF'0000'0000'0000u);
}

constexpr auto mono16_to_rgb64 = img::leveled_row<&mono16_to_rgb64_body>;

} // namespace

conversion_table portable_mono8_to_bgr_table()
{
    // The rows have static storage, so a table that refers to them stays valid after the return.
    static constexpr conversion_entry rows[] = {table_row("BGR3", "Y800", any_size, convert_rows<mono8_to_bgr24>),
                                                table_row("BGR4", "Y800", any_size, convert_rows<mono8_to_bgra32>),
                                                table_row("RGB6", "Y800", any_size, convert_rows<mono8_to_rgb64>)};
    return rows;
}

conversion_table portable_mono16_to_bgr_table()
{
    static constexpr conversion_entry rows[] = {table_row("BGR3", "Y16 ", any_size, convert_rows<mono16_to_bgr24>),
                                                table_row("BGR4", "Y16 ", any_size, convert_rows<mono16_to_bgra32>),
                                                table_row("RGB6", "Y16 ", any_size, convert_rows<mono16_to_rgb64>)};
    return rows;
}

} // namespace pixel_convert::portable
