#include "pixel_convert/portable/colour_pixels.h"
#include "pixel_convert/portable/image_rows.h"
#include "pixel_convert/portable/luma.h"
#include "pixel_convert/portable/portable_tables.h"
#include "pixel_convert/portable/x86_clones.h"

#include <img/fourcc.h>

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

PIXEL_CONVERT_INTEGER_CLONES void bgr24_to_bgra32_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    copy_bgr8_row<3, 4>(dst, src, width);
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

// The luma row goes in blocks: the channels are split apart by integer code (built per x86 level, where the
// byte shuffles are), then the float luma runs over whole vectors in the baseline instruction set.
constexpr int32_t luma_block = 256;

template <int SrcBytes>
PIXEL_CONVERT_INTEGER_CLONES void split_bgr8_block(const uint8_t* __restrict src, uint8_t* __restrict blues,
                                                   uint8_t* __restrict greens, uint8_t* __restrict reds) noexcept
{
    for (int32_t i = 0; i < luma_block; ++i) {
        blues[i] = src[SrcBytes * i + blue];
        greens[i] = src[SrcBytes * i + green];
        reds[i] = src[SrcBytes * i + red];
    }
}

void luma8_block(uint8_t* __restrict dst, const uint8_t* __restrict blues, const uint8_t* __restrict greens,
                 const uint8_t* __restrict reds) noexcept
{
    for (int32_t i = 0; i < luma_block; ++i)
        dst[i] = float_luma8(reds[i], greens[i], blues[i]);
}

template <int SrcBytes>
void bgr8_to_mono8_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    int32_t x = 0;
    for (; x + luma_block <= width; x += luma_block) {
        alignas(32) uint8_t blues[luma_block], greens[luma_block], reds[luma_block];
        split_bgr8_block<SrcBytes>(src + SrcBytes * x, blues, greens, reds);
        luma8_block(dst + x, blues, greens, reds);
    }
    for (; x < width; ++x) {
        const uint8_t* s = src + SrcBytes * x;
        dst[x] = float_luma8(s[red], s[green], s[blue]);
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
