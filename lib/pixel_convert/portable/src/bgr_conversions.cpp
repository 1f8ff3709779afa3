#include "pixel_convert/portable/byte_vectors.h"
#include "pixel_convert/portable/colour_pixels.h"
#include "pixel_convert/portable/image_rows.h"
#include "pixel_convert/portable/luma.h"
#include "pixel_convert/portable/portable_tables.h"
#include "pixel_convert/portable/x86_clones.h"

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
PIXEL_CONVERT_INTEGER_CLONES void bgr24_to_bgra32_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    constexpr u8x16 spread = {0, 1, 2, 15, 3, 4, 5, 15, 6, 7, 8, 15, 9, 10, 11, 15};
    constexpr u8x16 opaque = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    int32_t x = 0;
    for (; x + 6 <= width; x += 4)
        store_u8x16(dst + 4 * x, __builtin_shuffle(load_u8x16(src + 3 * x), spread) | opaque);
    copy_bgr8_row<3, 4>(dst + 4 * x, src + 3 * x, width - x);
}

PIXEL_CONVERT_INTEGER_CLONES void bgra32_to_bgr24_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    copy_bgr8_row<4, 3>(dst, src, width);
}

// The high byte of each 16-bit sample (the odd byte, samples being little-endian); alpha too for "BGR4".
template <int DstBytes>
PIXEL_CONVERT_INTEGER_CLONES void rgb64_to_bgr8_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    for (int32_t x = 0; x < width; ++x) {
        for (int c = 0; c < DstBytes; ++c)
            dst[DstBytes * x + c] = src[8 * x + 2 * c + 1];
    }
}

// Channels to the high byte, low byte 0; alpha 65535 whatever the source's alpha.
template <int SrcBytes>
PIXEL_CONVERT_INTEGER_CLONES void bgr8_to_rgb64_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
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

// The 8-bit luma row. An integer luma in 1/2^22 steps, built per x86 level, gives the float formula's result
// wherever the exact sum lies clear of a rounding boundary: the weights' rounding (at most 383 steps) and
// the float rounding (at most 192 steps) cannot carry it across. The few pixels within `luma_margin` steps
// of a boundary are computed again by the float formula in baseline code, so the row's bytes are those of
// the float luma on every processor (the tests check all 2^24 colours).
constexpr int32_t luma_block = 64;
constexpr int luma_shift = 22;
constexpr uint32_t luma_one = 1u << luma_shift;
constexpr uint32_t luma_margin = 2048;
constexpr uint32_t luma_weight_red_fixed = 1254097;   // 0.299 x 2^22, rounded
constexpr uint32_t luma_weight_green_fixed = 2462056; // 0.587 x 2^22
constexpr uint32_t luma_weight_blue_fixed = 478151;   // 0.114 x 2^22

// Sixteen "BGR3" pixels: each 4-pixel load is shuffled into its blue, green and red bytes, and the four
// loads are transposed into one vector per channel. The last load starts 4 bytes early so that it ends
// with the sixteenth pixel.
inline void split_bgr24_16(const uint8_t* src, uint8_t* blues, uint8_t* greens, uint8_t* reds) noexcept
{
    constexpr u8x16 by_channel = {0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11, 12, 13, 14, 15};
    constexpr u8x16 by_channel_late = {4, 7, 10, 13, 5, 8, 11, 14, 6, 9, 12, 15, 0, 1, 2, 3};
    const u32x4 p0 = reinterpret_cast<u32x4>(__builtin_shuffle(load_u8x16(src), by_channel));
    const u32x4 p1 = reinterpret_cast<u32x4>(__builtin_shuffle(load_u8x16(src + 12), by_channel));
    const u32x4 p2 = reinterpret_cast<u32x4>(__builtin_shuffle(load_u8x16(src + 24), by_channel));
    const u32x4 p3 = reinterpret_cast<u32x4>(__builtin_shuffle(load_u8x16(src + 32), by_channel_late));
    const u32x4 low01 = __builtin_shuffle(p0, p1, u32x4{0, 4, 1, 5});
    const u32x4 low23 = __builtin_shuffle(p2, p3, u32x4{0, 4, 1, 5});
    const u32x4 high01 = __builtin_shuffle(p0, p1, u32x4{2, 6, 3, 7});
    const u32x4 high23 = __builtin_shuffle(p2, p3, u32x4{2, 6, 3, 7});
    store_u8x16(blues, reinterpret_cast<u8x16>(__builtin_shuffle(low01, low23, u32x4{0, 1, 4, 5})));
    store_u8x16(greens, reinterpret_cast<u8x16>(__builtin_shuffle(low01, low23, u32x4{2, 3, 6, 7})));
    store_u8x16(reds, reinterpret_cast<u8x16>(__builtin_shuffle(high01, high23, u32x4{0, 1, 4, 5})));
}

inline uint32_t fixed_luma_sum(uint32_t r, uint32_t g, uint32_t b) noexcept
{
    return r * luma_weight_red_fixed + g * luma_weight_green_fixed + b * luma_weight_blue_fixed + luma_one / 2;
}

// Below the margin or above one minus it: the subtraction wraps the first case to the top.
inline bool near_boundary(uint32_t sum) noexcept
{
    return ((sum & (luma_one - 1)) - luma_margin) > luma_one - 2 * luma_margin;
}

// One block of the integer luma; returns whether any of its pixels lies near a rounding boundary.
template <int SrcBytes>
PIXEL_CONVERT_INTEGER_CLONES bool integer_luma8_block(uint8_t* __restrict dst, const uint8_t* __restrict src) noexcept
{
    alignas(32) uint8_t blues[luma_block], greens[luma_block], reds[luma_block];
    if constexpr (SrcBytes == 3) {
        for (int32_t i = 0; i < luma_block; i += 16)
            split_bgr24_16(src + 3 * i, blues + i, greens + i, reds + i);
    } else {
        for (int32_t i = 0; i < luma_block; ++i) {
            blues[i] = src[SrcBytes * i + blue];
            greens[i] = src[SrcBytes * i + green];
            reds[i] = src[SrcBytes * i + red];
        }
    }
    uint32_t any_near = 0;
    for (int32_t i = 0; i < luma_block; ++i) {
        const uint32_t sum = fixed_luma_sum(reds[i], greens[i], blues[i]);
        dst[i] = static_cast<uint8_t>(sum >> luma_shift);
        any_near |= near_boundary(sum) ? 1u : 0u;
    }
    return any_near != 0;
}

// Rows narrower than a block go pixel by pixel; the last block of a wider row ends at its last pixel and
// rewrites the overlap with the same values.
template <int SrcBytes>
void bgr8_to_mono8_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    auto float_pixel = [&](int32_t x) {
        const uint8_t* s = src + SrcBytes * x;
        dst[x] = float_luma8(s[red], s[green], s[blue]);
    };
    if (width < luma_block) {
        for (int32_t x = 0; x < width; ++x)
            float_pixel(x);
        return;
    }
    for (int32_t x = 0;; x += luma_block) {
        x = std::min(x, width - luma_block);
        if (integer_luma8_block<SrcBytes>(dst + x, src + SrcBytes * x)) {
            for (int32_t i = x; i < x + luma_block; ++i) {
                const uint8_t* s = src + SrcBytes * i;
                if (near_boundary(fixed_luma_sum(s[red], s[green], s[blue])))
                    float_pixel(i);
            }
        }
        if (x == width - luma_block)
            break;
    }
}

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
