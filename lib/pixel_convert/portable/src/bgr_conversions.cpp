#include "pixel_convert/portable/bgr_lanes.h"
#include "pixel_convert/vector_types.h"
#include <img/vector_shuffle.h>
#include "pixel_convert/portable/byte_vectors.h"
#include "pixel_convert/portable/colour_pixels.h"
#include "pixel_convert/portable/image_rows.h"
#include "pixel_convert/portable/luma.h"
#include "pixel_convert/portable/portable_tables.h"
#include <img/row_levels.h>

#include <img/fourcc.h>

#include <algorithm>

// Conversions among "BGR3", "BGR4" and "RGB6", and from them to "Y800" and "Y16 ".
namespace pixel_convert::portable {
namespace {

using img::make_fourcc;

// Blue, green and red copied between 8-bit layouts; a 4-byte destination gets alpha 255.
template <int SrcBytes, int DstBytes>
inline void copy_bgr8_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    for (int32_t x = 0; x < width; ++x) {
        uint8_t* d = dst + DstBytes * x;
        const uint8_t* s = src + SrcBytes * x;
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        if constexpr (DstBytes == 4)
            d[3] = 255;
    }
}

// Four pixels per 16-byte shuffle. A load at pixel x reads 16 bytes, 5 1/3 pixels, so the vector loop
// stops while two pixels remain and the scalar copy finishes the row.
[[gnu::always_inline]] inline void bgr24_to_bgra32_row_body(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    constexpr u8x16 spread = {0, 1, 2, 15, 3, 4, 5, 15, 6, 7, 8, 15, 9, 10, 11, 15};
    constexpr u8x16 opaque = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    int32_t x = 0;
    for (; x + 6 <= width; x += 4)
        store_u8x16(dst + 4 * x, IMG_VECTOR_SHUFFLE(load_u8x16(src + 3 * x), spread) | opaque);
    copy_bgr8_row<3, 4>(dst + 4 * x, src + 3 * x, width - x);
}

constexpr auto bgr24_to_bgra32_row = img::leveled_row<&bgr24_to_bgra32_row_body>;

[[gnu::always_inline]] inline void bgra32_to_bgr24_row_body(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    copy_bgr8_row<4, 3>(dst, src, width);
}

constexpr auto bgra32_to_bgr24_row = img::leveled_row<&bgra32_to_bgr24_row_body>;

// The high byte of each 16-bit sample (the odd byte, samples being little-endian); alpha too for "BGR4". Four
// pixels per shuffle of two 16-byte loads; 3-byte pixels are stored 16 bytes at a time, 4 past their 12, so
// the vector loop stops while two pixels remain.
template <int DstBytes>
[[gnu::always_inline]] inline void rgb64_to_bgr8_row_body(uint8_t* __restrict dst, const uint8_t* __restrict src,
                                                          int32_t width) noexcept
{
    constexpr u8x16 high_bytes = DstBytes == 4 ? u8x16{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31}
                                               : u8x16{1, 3, 5, 9, 11, 13, 17, 19, 21, 25, 27, 29, 0, 0, 0, 0};
    constexpr int32_t spare = DstBytes == 3 ? 2 : 0;
    int32_t x = 0;
    for (; x + 4 + spare <= width; x += 4)
        store_u8x16(dst + DstBytes * x,
                    IMG_VECTOR_SHUFFLE(load_u8x16(src + 8 * x), load_u8x16(src + 8 * x + 16), high_bytes));
    for (; x < width; ++x) {
        for (int c = 0; c < DstBytes; ++c)
            dst[DstBytes * x + c] = src[8 * x + 2 * c + 1];
    }
}

template <int DstBytes>
constexpr auto rgb64_to_bgr8_row = img::leveled_row<&rgb64_to_bgr8_row_body<DstBytes>>;

// Channels to the high byte, low byte 0; alpha 65535 whatever the source's alpha.
template <int SrcBytes>
[[gnu::always_inline]] inline void bgr8_to_rgb64_row_body(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    for (int32_t x = 0; x < width; ++x) {
        uint8_t* d = dst + 8 * x;
        const uint8_t* s = src + SrcBytes * x;
        for (int c = 0; c < 3; ++c) {
            d[2 * c] = 0;
            d[2 * c + 1] = s[c];
        }
        d[6] = 255;
        d[7] = 255;
    }
}

template <int SrcBytes>
constexpr auto bgr8_to_rgb64_row = img::leveled_row<&bgr8_to_rgb64_row_body<SrcBytes>>;

// The 8-bit luma row: the float formula itself, eight lanes a step. It is exact by construction and costs less
// than an integer estimate that must recompute the pixels near a rounding boundary. Each channel is masked in
// place in its 32-bit lane (blue, green << 8, red << 16) and converted; its weight is scaled down by the same
// power of two, so each product is the float product of the channel value.

constexpr int32_t luma_block = 32;
constexpr float luma_weight_green_of_word = luma_weight_green * 0x1p-8f;
constexpr float luma_weight_red_of_word = luma_weight_red * 0x1p-16f;

[[gnu::always_inline]] inline void float_luma8_lanes(const u32x8& words, i32x8& luma) noexcept
{
    const f32x8 b = __builtin_convertvector(reinterpret_cast<i32x8>(words & 0xFF), f32x8);
    const f32x8 g = __builtin_convertvector(reinterpret_cast<i32x8>(words & 0xFF00), f32x8);
    const f32x8 r = __builtin_convertvector(reinterpret_cast<i32x8>(words & 0xFF0000), f32x8);
    const f32x8 sum = (r * luma_weight_red_of_word + g * luma_weight_green_of_word) + b * luma_weight_blue;
    // At most 255.5 and never negative: the truncation is the byte.
    luma = __builtin_convertvector(sum + 0.5f, i32x8);
}

// Rows narrower than a block go pixel by pixel; the last block of a wider row ends at its last pixel and
// rewrites the overlap with the same values. The block stays in the row's body, so that each x86 level's form
// of the row has the vector code built for it.
template <int SrcBytes>
[[gnu::always_inline]] inline void bgr8_to_mono8_row_body(uint8_t* __restrict dst, const uint8_t* __restrict src,
                                                          int32_t width) noexcept
{
    if (width < luma_block) {
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* s = src + SrcBytes * x;
            dst[x] = float_luma8(s[red], s[green], s[blue]);
        }
        return;
    }
    for (int32_t x = 0;; x += luma_block) {
        x = std::min(x, width - luma_block);
        i32x8 luma[4];
        for (int j = 0; j < 4; ++j) {
            u32x8 words;
            bgr8_words<SrcBytes>(src + SrcBytes * (x + 8 * j), words);
            float_luma8_lanes(words, luma[j]);
        }
        store_lane_bytes(dst + x, luma);
        if (x == width - luma_block)
            break;
    }
}

template <int SrcBytes>
constexpr auto bgr8_to_mono8_row = img::leveled_row<&bgr8_to_mono8_row_body<SrcBytes>>;

void rgb64_to_mono8_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t* s = src + 8 * x;
        dst[x] = float_luma8_of16(load_u16(s + 2 * red), load_u16(s + 2 * green), load_u16(s + 2 * blue));
    }
}

void rgb64_to_mono16_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t* s = src + 8 * x;
        store_u16(dst + 2 * x, float_luma16(load_u16(s + 2 * red), load_u16(s + 2 * green), load_u16(s + 2 * blue)));
    }
}

constexpr conversion_fn rgb64_to_bgr24 = convert_rows<rgb64_to_bgr8_row<3>>;
constexpr conversion_fn rgb64_to_bgra32 = convert_rows<rgb64_to_bgr8_row<4>>;
constexpr conversion_fn bgra32_to_bgr24 = convert_rows<bgra32_to_bgr24_row>;
constexpr conversion_fn bgra32_to_rgb64 = convert_rows<bgr8_to_rgb64_row<4>>;
constexpr conversion_fn bgr24_to_bgra32 = convert_rows<bgr24_to_bgra32_row>;
constexpr conversion_fn bgr24_to_rgb64 = convert_rows<bgr8_to_rgb64_row<3>>;
constexpr conversion_fn bgr24_to_mono8 = convert_rows<bgr8_to_mono8_row<3>>;
constexpr conversion_fn bgra32_to_mono8 = convert_rows<bgr8_to_mono8_row<4>>;
constexpr conversion_fn rgb64_to_mono8 = convert_rows<rgb64_to_mono8_row>;
constexpr conversion_fn rgb64_to_mono16 = convert_rows<rgb64_to_mono16_row>;

constexpr uint32_t bgr24 = make_fourcc("BGR3");
constexpr uint32_t bgra32 = make_fourcc("BGR4");
constexpr uint32_t rgb64 = make_fourcc("RGB6");
constexpr uint32_t mono8 = make_fourcc("Y800");
constexpr uint32_t mono16 = make_fourcc("Y16 ");

constexpr conversion_entry rgb64_to_bgr_rows[] = {
    {.dst = bgr24, .src = rgb64, .fn = rgb64_to_bgr24},
    {.dst = bgra32, .src = rgb64, .fn = rgb64_to_bgra32},
};

constexpr conversion_entry bgr_to_bgr_rows[] = {
    {.dst = bgr24, .src = bgra32, .fn = bgra32_to_bgr24},
    {.dst = rgb64, .src = bgra32, .fn = bgra32_to_rgb64},
    {.dst = bgra32, .src = bgr24, .fn = bgr24_to_bgra32},
    {.dst = rgb64, .src = bgr24, .fn = bgr24_to_rgb64},
};

constexpr conversion_entry to_mono8_rows[] = {
    {.dst = mono8, .src = bgr24, .fn = bgr24_to_mono8},
    {.dst = mono8, .src = bgra32, .fn = bgra32_to_mono8},
    {.dst = mono8, .src = rgb64, .fn = rgb64_to_mono8},
};

constexpr conversion_entry rgb64_to_mono16_rows[] = {
    {.dst = mono16, .src = rgb64, .fn = rgb64_to_mono16},
};

} // namespace

conversion_table portable_rgb64_to_bgr_table()
{
    return rgb64_to_bgr_rows;
}

conversion_table portable_bgr_to_bgr_table()
{
    return bgr_to_bgr_rows;
}

conversion_table portable_to_mono8_table()
{
    return to_mono8_rows;
}

conversion_table portable_rgb64_to_mono16_table()
{
    return rgb64_to_mono16_rows;
}

} // namespace pixel_convert::portable
