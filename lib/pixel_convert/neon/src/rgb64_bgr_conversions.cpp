/*
 * Converts pixels of four 16-bit channels, in the order blue, green, red, alpha, to narrower
 * colour, Bayer or luma, and 8-bit colour to luma. Each table row ties a format pair and its width
 * limits to an image function, which runs a row kernel over the image. The two colour kernels
 * finish leftover pixels themselves; the Bayer and mono kernels leave the stepping to
 * for_each_block, so their tables demand at least one block of width. Colour output drops the low
 * byte of each channel, and luma is computed in integers.
 */
#include "pixel_convert/neon/neon_blocks.h"
#include "pixel_convert/neon/neon_intrinsics.h"
#include "pixel_convert/neon/neon_tables.h"

#include <pixel_convert/portable/image_rows.h>
#include <pixel_convert/portable/table_rows.h>

#include <array>
#include <cstring>

// NEON conversions from "RGB6" to 8-bit colour, 16-bit Bayer and mono, and from "BGR3"/"BGR4" to "Y800".
namespace pixel_convert::neon {
namespace {

using portable::convert_row_pairs;
using portable::convert_rows;
using portable::fourcc_of;

// x counts pixels and per_pixel counts 16-bit samples: pixel 3 of a four-channel row starts 12
// samples, or 24 bytes, in. The cast comes before the product, so the offset is computed in
// pointer width.
inline const uint16_t* samples(const uint8_t* row, int32_t x, int32_t per_pixel) noexcept
{
    return reinterpret_cast<const uint16_t*>(row) + static_cast<ptrdiff_t>(per_pixel) * x;
}

inline uint16_t* samples(uint8_t* row, int32_t x, int32_t per_pixel) noexcept
{
    return reinterpret_cast<uint16_t*>(row) + static_cast<ptrdiff_t>(per_pixel) * x;
}

// The high byte of each 16-bit channel, one pixel.
template <int Channels>
inline void high_bytes_of_pixel(uint8_t* dst, const uint8_t* src, int32_t x) noexcept
{
    // Samples are little-endian, so the high byte is the second one: channel 2 of pixel 1 is read
    // from byte 8 + 4 + 1 = 13. This equals the vector path's shift by 8, so leftover pixels match
    // the blocks.
    for (int c = 0; c < Channels; ++c)
        dst[Channels * x + c] = src[8 * x + 2 * c + 1];
}

// Blocks of 8 pixels, then each remaining pixel alone.
void rgb64_to_bgr24_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    int32_t x = 0;
    // The bound keeps the 64-byte load and the 24-byte store inside the row. Width 19 runs blocks
    // at 0 and 8, then pixels 16 to 18 singly.
    for (; x + 8 <= width; x += 8) {
        // De-interleaving is needed to leave out alpha: in.val[3] is loaded but not stored.
        const uint16x8x4_t in = vld4q_u16(samples(src, x, 4));
        uint8x8x3_t out;
        for (int c = 0; c < 3; ++c)
            out.val[c] = vshrn_n_u16(in.val[c], 8);
        vst3_u8(dst + 3 * x, out);
    }
    for (; x < width; ++x)
        high_bytes_of_pixel<3>(dst, src, x);
}

// Pairs of pixels, then the last pixel alone when the width is odd; alpha too.
void rgb64_to_bgra32_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    int32_t x = 0;
    // Source and destination share the channel order, so eight samples narrow in place without
    // de-interleaving.
    for (; x + 2 <= width; x += 2)
        vst1_u8(dst + 4 * x, vshrn_n_u16(vld1q_u16(samples(src, x, 4)), 8));
    if (x < width)
        high_bytes_of_pixel<4>(dst, src, x);
}

// A Bayer row takes channel Even at even columns and channel Odd at odd ones (0 blue, 1 green, 2 red).
template <int Even, int Odd>
void rgb64_to_bayer16_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    // Set lanes select channel Odd in vbsl_u16 and clear lanes select Even. Lane 0 must therefore
    // fall on an even column; a block starting at an odd x would swap the two colours.
    constexpr uint16_t odd_lanes[4] = {0, 0xFFFF, 0, 0xFFFF};
    const uint16x4_t odd = vld1_u16(odd_lanes);
    for_each_block<4>(width, [&](int32_t x) {
        const uint16x4x4_t in = vld4_u16(samples(src, x, 4));
        vst1_u16(samples(dst, x, 1), vbsl_u16(odd, in.val[Odd], in.val[Even]));
    });
}

constexpr int blue = 0, green = 1, red = 2;

// Luma of 16-bit channels in 1/32768 units: 0.114, 0.587 and 0.299 scaled, the two with the largest remainders
// rounded up, so that they sum to 32768 and every grey maps to itself. Within 2 of the float luma.
constexpr uint16_t luma16_blue = 3735, luma16_green = 19235, luma16_red = 9798;

// Adding half (16384) before the shift by 15 rounds to nearest. White gives 65535 x 32768 + 16384
// = 2147467264, which fits an unsigned 32-bit lane and shifts back to 65535. Alpha is ignored.
inline uint16x8_t luma16_of(const uint16x8x4_t& in) noexcept
{
    const uint32x4_t half = vdupq_n_u32(16384);
    uint32x4_t low = vmlal_n_u16(half, vget_low_u16(in.val[blue]), luma16_blue);
    low = vmlal_n_u16(low, vget_low_u16(in.val[green]), luma16_green);
    low = vmlal_n_u16(low, vget_low_u16(in.val[red]), luma16_red);
    uint32x4_t high = vmlal_n_u16(half, vget_high_u16(in.val[blue]), luma16_blue);
    high = vmlal_n_u16(high, vget_high_u16(in.val[green]), luma16_green);
    high = vmlal_n_u16(high, vget_high_u16(in.val[red]), luma16_red);
    return vcombine_u16(vqshrn_n_u32(low, 15), vqshrn_n_u32(high, 15));
}

// Luma of 8-bit channels in 1/128 units; the weights sum to 128, so every grey maps to itself, and no colour is
// more than 1 from the float luma (all 2^24 checked).
inline uint8x8_t luma8_of(uint8x8_t b, uint8x8_t g, uint8x8_t r) noexcept
{
    // The largest sum is 255 x 128 = 32640, so 16-bit lanes suffice. The narrowing shift rounds:
    // pure red gives 255 x 38 = 9690, plus 64, shifted by 7, which is 76.
    uint16x8_t sum = vmull_u8(b, vdup_n_u8(15));
    sum = vmlal_u8(sum, g, vdup_n_u8(75));
    sum = vmlal_u8(sum, r, vdup_n_u8(38));
    return vqrshrn_n_u16(sum, 7);
}

// Block takes its arguments as x, src, dst, unlike the row kernels, which put dst first.
template <void (*Block)(int32_t, const uint8_t*, uint8_t*)>
void mono_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    for_each_block<8>(width, [&](int32_t x) { Block(x, src, dst); });
}

void neon_rgb64_to_bgr24(img::img_descriptor dst, img::img_descriptor src)
{
    convert_rows<rgb64_to_bgr24_row>(dst, src);
}

void neon_rgb64_to_bgra32(img::img_descriptor dst, img::img_descriptor src)
{
    convert_rows<rgb64_to_bgra32_row>(dst, src);
}

// The two row kernels form the 2 x 2 Bayer cell, with blue and red on one diagonal and green on
// the other.
void neon_rgb64_to_bg16(img::img_descriptor dst, img::img_descriptor src)
{
    convert_row_pairs<rgb64_to_bayer16_row<blue, green>, rgb64_to_bayer16_row<green, red>>(dst, src);
}

void neon_rgb64_to_gb16(img::img_descriptor dst, img::img_descriptor src)
{
    convert_row_pairs<rgb64_to_bayer16_row<green, blue>, rgb64_to_bayer16_row<red, green>>(dst, src);
}

// The row kernels of BG16 in exchanged order; RG16 and GB16 are related in the same way.
void neon_rgb64_to_ba16(img::img_descriptor dst, img::img_descriptor src)
{
    convert_row_pairs<rgb64_to_bayer16_row<green, red>, rgb64_to_bayer16_row<blue, green>>(dst, src);
}

void neon_rgb64_to_rg16(img::img_descriptor dst, img::img_descriptor src)
{
    convert_row_pairs<rgb64_to_bayer16_row<red, green>, rgb64_to_bayer16_row<green, blue>>(dst, src);
}

void neon_rgb64_to_mono16(img::img_descriptor dst, img::img_descriptor src)
{
    convert_rows<mono_row<neon_rgb64_to_mono16_block>>(dst, src);
}

void neon_bgr24_to_mono8(img::img_descriptor dst, img::img_descriptor src)
{
    convert_rows<mono_row<neon_bgr24_to_mono8_block>>(dst, src);
}

void neon_bgra32_to_mono8(img::img_descriptor dst, img::img_descriptor src)
{
    convert_rows<mono_row<neon_bgra32_to_mono8_block>>(dst, src);
}

void neon_rgb64_to_mono8(img::img_descriptor dst, img::img_descriptor src)
{
    convert_rows<mono_row<neon_rgb64_to_mono8_block>>(dst, src);
}

constexpr conversion_entry row(std::string_view dst, std::string_view src, int32_t min_width, conversion_fn fn,
                               int32_t width_multiple = 1)
{
    return {.dst = fourcc_of(dst), .src = fourcc_of(src), .min_width = min_width, .width_multiple = width_multiple,
            .fn = fn};
}

// The minimum of 4 is below the 8-pixel block: widths 4 to 7 go wholly through the single-pixel
// loop.
constexpr std::array rgb64_to_bgr_rows = {row("BGR3", "RGB6", 4, neon_rgb64_to_bgr24),
                                          row("BGR4", "RGB6", 2, neon_rgb64_to_bgra32)};
// The minimum is one 4-pixel block. An even width keeps Bayer cells whole, and a block that ends
// at the row's end starts on an even column: 6 - 4 = 2.
constexpr std::array rgb64_to_bayer16_rows = {
    row("BG16", "RGB6", 4, neon_rgb64_to_bg16, 2), row("GB16", "RGB6", 4, neon_rgb64_to_gb16, 2),
    row("BA16", "RGB6", 4, neon_rgb64_to_ba16, 2), row("RG16", "RGB6", 4, neon_rgb64_to_rg16, 2)};
constexpr std::array rgb64_to_mono16_rows = {row("Y16 ", "RGB6", 8, neon_rgb64_to_mono16)};
// The minimum of 8 equals the block size in mono_row; change the two together.
constexpr std::array to_mono8_rows = {row("Y800", "BGR3", 8, neon_bgr24_to_mono8),
                                      row("Y800", "BGR4", 8, neon_bgra32_to_mono8),
                                      row("Y800", "RGB6", 8, neon_rgb64_to_mono8)};

} // namespace

// Reads 64 bytes and writes 16 whatever the row width, so the caller must ensure that x + 8 pixels
// exist.
void neon_rgb64_to_mono16_block(int32_t x, const uint8_t* src, uint8_t* dst) noexcept
{
    vst1q_u16(samples(dst, x, 1), luma16_of(vld4q_u16(samples(src, x, 4))));
}

void neon_bgr24_to_mono8_block(int32_t x, const uint8_t* src, uint8_t* dst) noexcept
{
    const uint8x8x3_t in = vld3_u8(src + 3 * x);
    vst1_u8(dst + x, luma8_of(in.val[blue], in.val[green], in.val[red]));
}

void neon_bgra32_to_mono8_block(int32_t x, const uint8_t* src, uint8_t* dst) noexcept
{
    const uint8x8x4_t in = vld4_u8(src + 4 * x);
    vst1_u8(dst + x, luma8_of(in.val[blue], in.val[green], in.val[red]));
}

// Weighs the channels at full 16-bit precision and then truncates, where the 8-bit sources round:
// a grey of 0x12FF becomes 0x12.
void neon_rgb64_to_mono8_block(int32_t x, const uint8_t* src, uint8_t* dst) noexcept
{
    vst1_u8(dst + x, vshrn_n_u16(luma16_of(vld4q_u16(samples(src, x, 4))), 8));
}

conversion_table neon_table_rgb64_to_bgr()
{
    return rgb64_to_bgr_rows;
}

conversion_table neon_table_to_mono8()
{
    return to_mono8_rows;
}

conversion_table neon_table_rgb64_to_mono16()
{
    return rgb64_to_mono16_rows;
}

// The registry lists this getter last, so its pairs are searched after those of the other tables.
conversion_table neon_table_rgb64_to_bayer16()
{
    return rgb64_to_bayer16_rows;
}

} // namespace pixel_convert::neon
