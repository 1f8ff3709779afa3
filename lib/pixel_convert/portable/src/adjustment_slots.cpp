/*
 * Chooses the pixel routine for an adjustment from the image formats and, in some finders, the
 * sizes, and holds a few of those routines itself. The finders only compare formats and sizes and
 * return a function pointer; pixels are touched later, when the caller runs it. The kernels in
 * this namespace do not check formats again, so a pointer must be used with images like those it
 * was chosen for. The name tables at the top decide which formats are accepted.
 */
#include "pixel_convert/portable/adjustment_slots.h"

#include "pixel_convert/float_saturate.h"
#include "pixel_convert/format_kernels.h"
#include "pixel_convert/portable/colour_adjustment.h"
#include "pixel_convert/packing_class.h"
#include "pixel_convert/pixelfix.h"
#include "pixel_convert/sharpness_denoise.h"
#include "pixel_convert/tonemap.h"
#include "pixel_convert/tonemap_slot.h"

#include <img/fourcc.h>
#include <img/portable_math.h>

#include <algorithm>
#include <cstring>

namespace pixel_convert::portable {
namespace {

template <size_t N>
bool is_one_of(uint32_t fourcc, const char (&names)[N][5]) noexcept
{
    return std::any_of(std::begin(names), std::end(names),
                       [fourcc](const char(&name)[5]) { return img::make_fourcc(name) == fourcc; });
}

constexpr char bayer8[][5] = {"BA81", "GBRG", "GRBG", "RGGB"};
constexpr char bayer16[][5] = {"BG16", "GB16", "BA16", "RG16"};
constexpr char bayer_float[][5] = {"BGf0", "GBf0", "BAf0", "RGf0"};

bool same_size(const img::img_type& a, const img::img_type& b) noexcept
{
    return a.width == b.width && a.height == b.height;
}

constexpr format_kernel<adjustment_fn> whitebalance_kernels[] = {
    {{"GRBG", "BA81", "RGGB", "GBRG"}, whitebalance_bayer8},
    {{"BG16", "BA16", "GB16", "RG16"}, whitebalance_bayer16},
    {{"BGf0", "BAf0", "GBf0", "RGf0"}, whitebalance_bayer_float},
};

constexpr format_kernel<adjustment_fn> brightness_contrast_kernels[] = {
    {{"YU8p", "Y800"}, brightness_contrast_8},
    {{"YUGp", "Y16 "}, brightness_contrast_16},
};

constexpr format_kernel<adjustment_fn> saturation_hue_kernels[] = {
    {{"YU8p"}, saturation_hue_8},
    {{"YUGp"}, saturation_hue_16},
};

struct float_pair
{
    char src[5];
    char dst[5];
};

// Source and destination must match as a pair, so "BGf0" goes to "BA81" but not to "GBRG": the
// kernel converts each sample where it stands and cannot shift the mosaic.
constexpr float_pair float_to_byte_pairs[] = {{"BGf0", "BA81"}, {"GBf0", "GBRG"}, {"BAf0", "GRBG"},
                                              {"RGf0", "RGGB"}, {"MONf", "Y800"}, {"RAWf", "RAW1"}};

template <typename T>
T* sample_row(const img::img_descriptor& image, int32_t y) noexcept
{
    // The row number is widened before the multiplication, so on a 64-bit build a large image does
    // not overflow 32 bits: row 40000 at a pitch of 60000 is already 2.4 billion bytes in.
    return reinterpret_cast<T*>(image.planes[0].data + static_cast<ptrdiff_t>(y) * image.planes[0].pitch);
}

// Rows whose green sites start at column s + 1 are filtered; all others, and both edge rows, are copied.
template <typename T>
void green_filter(const img::img_descriptor& dst, const img::img_descriptor& src) noexcept
{
    const int32_t w = dst.width;
    const int32_t h = dst.height;
    const int32_t phase = bayer_phase_of(src.fourcc);
    // f moves the first filtered column by one between the two pairs of phases. With f = 1 odd
    // rows start at column 2 and even rows at column 1; with f = 0 it is the other way round.
    const int32_t f = (phase == 0 || phase == 3) ? 1 : 0;
    const auto row_bytes = sizeof(T) * static_cast<size_t>(w);
    for (int32_t y = 0; y < h; ++y) {
        T* out = sample_row<T>(dst, y);
        const T* c = sample_row<T>(src, y);
        // The whole row is copied first, so the loop below only has to overwrite the sites it
        // filters. The two images must not share memory: memcpy forbids overlap, and the filter
        // needs unfiltered neighbours from src.
        std::memcpy(out, c, row_bytes);
        if (y == 0 || y == h - 1)
            continue;
        const T* up = sample_row<T>(src, y - 1);
        const T* down = sample_row<T>(src, y + 1);
        const int32_t start = (y % 2 == 1) ? f : 1 - f;
        // The centre weighs 4/8 and each diagonal neighbour 1/8, and the + 4 rounds: a centre of
        // 100 among four 120s gives (400 + 480 + 4) >> 3 = 110. Starting at 1 or later and
        // stopping before w - 2 keeps x - 1 and x + 1 inside the row.
        for (int32_t x = start + 1; x < w - 2; x += 2)
            out[x] = static_cast<T>((4 * int32_t{c[x]} + up[x - 1] + up[x + 1] + down[x - 1] + down[x + 1] + 4) >> 3);
    }
}

} // namespace

// One format test covers both images, because the first check has already made their formats
// equal.
adjustment_pair_fn portable_find_sharpness_denoise(img::img_type dst, img::img_type src)
{
    if (dst.fourcc != src.fourcc || !same_size(dst, src))
        return nullptr;
    if (dst.fourcc == img::make_fourcc("YU8p") || dst.fourcc == img::make_fourcc("Y800"))
        return sharpness_denoise_8;
    if (dst.fourcc == img::make_fourcc("YUGp") || dst.fourcc == img::make_fourcc("Y16 "))
        return sharpness_denoise_16;
    return nullptr;
}

adjustment_fn portable_find_tonemapping(img::img_type image)
{
    if (image.fourcc == img::make_fourcc("Y800"))
        return tonemap_slot<tonemap_mono8>;
    if (image.fourcc == img::make_fourcc("Y16 "))
        return tonemap_slot<tonemap_mono16>;
    // This check stands after the mono formats on purpose: a 1 x 1 "Y800" image gets a kernel,
    // while a Bayer image needs at least one full 2 x 2 pattern.
    if (image.width < 2 || image.height < 2)
        return nullptr;
    if (is_one_of(image.fourcc, bayer8))
        return tonemap_slot<tonemap_bayer8>;
    if (is_one_of(image.fourcc, bayer16))
        return tonemap_slot<tonemap_bayer16>;
    if (is_one_of(image.fourcc, bayer_float))
        return tonemap_slot<tonemap_bayer_float>;
    return nullptr;
}

adjustment_fn portable_find_whitebalance(img::img_type image)
{
    return kernel_for(image.fourcc, whitebalance_kernels);
}

adjustment_fn portable_find_brightness_contrast(img::img_type image)
{
    return kernel_for(image.fourcc, brightness_contrast_kernels);
}

adjustment_fn portable_find_saturation_hue(img::img_type image)
{
    return kernel_for(image.fourcc, saturation_hue_kernels);
}

param_conversion_fn portable_find_pwl_fccfloat_to_fcc8(img::img_type dst, img::img_type src)
{
    if (!same_size(dst, src))
        return nullptr;
    for (const float_pair& pair : float_to_byte_pairs)
        if (img::make_fourcc(pair.src) == src.fourcc && img::make_fourcc(pair.dst) == dst.fourcc)
            return float_to_u8_with_gain;
    return nullptr;
}

// Works in place. Going down and to the right, each step reads only pixels not yet overwritten, so
// reversing either loop would feed smoothed values back in. The last row and last column keep
// their values, having no neighbour below or to the right.
void smooth_2x2_y8(img::img_descriptor image) noexcept
{
    if (image.width < 2 || image.height < 2)
        return;
    for (int32_t y = 0; y + 1 < image.height; ++y) {
        uint8_t* row = sample_row<uint8_t>(image, y);
        const uint8_t* below = sample_row<uint8_t>(image, y + 1);
        // The + 2 rounds to nearest: 10, 11, 12 and 13 sum to 46, and 48 >> 2 is 12.
        for (int32_t x = 0; x + 1 < image.width; ++x)
            row[x] = static_cast<uint8_t>((row[x] + row[x + 1] + below[x] + below[x + 1] + 2) >> 2);
    }
}

// The parameters are ignored, so the smoothing has one fixed strength.
void apply_2x2_smooth_y8(img::img_descriptor image, const adjustment_params&)
{
    smooth_2x2_y8(image);
}

// Four columns is the smallest width at which green_filter has a column to change. Float mosaics
// get nullptr.
green_filter_fn choose_bayer_green_filter(img::img_type dst, img::img_type src) noexcept
{
    // A destination of another sample size would be written past its rows.
    if (dst.fourcc != src.fourcc || !same_size(dst, src) || src.width < 4 || src.height < 4)
        return nullptr;
    if (is_one_of(src.fourcc, bayer8))
        return bayer_green_filter_u8;
    if (is_one_of(src.fourcc, bayer16))
        return bayer_green_filter_u16;
    return nullptr;
}

void bayer_green_filter_u8(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    green_filter<uint8_t>(dst, src);
}

void bayer_green_filter_u16(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    green_filter<uint16_t>(dst, src);
}

void float_to_u8_with_gain(img::img_descriptor dst, img::img_descriptor src, const transform_params& params)
{
    // Decibels become an amplitude factor: 0 dB gives 1 and 20 dB gives 10.
    const float g = img::math::pow(10.f, params.gain_db / 20.f);
    for (int32_t y = 0; y < dst.height; ++y) {
        uint8_t* out = sample_row<uint8_t>(dst, y);
        const uint8_t* in = sample_row<uint8_t>(src, y);
        for (int32_t x = 0; x < dst.width; ++x) {
            // Copying the four bytes avoids reading a float through a byte pointer, so the row
            // needs no float alignment.
            float v;
            std::memcpy(&v, in + 4 * x, 4);
            // Adding 0.5 before truncation rounds to nearest: a sample of 0.5 at 0 dB becomes
            // 127.5 + 0.5 = 128.
            out[x] = saturate_truncate<uint8_t>((v * g) * 255.f + 0.5f, 255.f);
        }
    }
}

} // namespace pixel_convert::portable
