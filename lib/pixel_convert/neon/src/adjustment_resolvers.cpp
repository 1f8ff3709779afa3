/*
 * Chooses adjustment kernels without touching a pixel: each resolver checks the image size, then
 * looks the fourcc up in a constant table that maps groups of formats to one kernel. The caller
 * gets a function pointer to run later, or null when the size or format is declined. The resolvers
 * share no mutable state, so they can be called in any order.
 */
#include "pixel_convert/neon/neon_adjustments.h"

#include <pixel_convert/format_kernels.h>
#include <pixel_convert/portable/adjustment_slots.h>
#include <pixel_convert/tonemap_slot.h>

// What the NEON backend's adjustment slots accept: the formats of each kernel, from 16 pixels wide (tone mapping
// also from 2 rows high). Everything else is declined and falls through to the portable backend.
namespace pixel_convert::neon {
namespace {

constexpr format_kernel<adjustment_pair_fn> sharpness_denoise_rows[] = {
    {{"YU8p", "Y800"}, neon_sharpness_denoise_8},
    {{"YUGp", "Y16 "}, neon_sharpness_denoise_16},
};

// These kernels also take factors, a curve and scratch memory, which the slot signature lacks, so
// tonemap_slot wraps each one to fit it.
constexpr format_kernel<adjustment_fn> tonemapping_rows[] = {
    {{"BG16", "BA16", "GB16", "RG16"}, tonemap_slot<neon_tonemap_bayer16>},
    {{"BGf0", "BAf0", "GBf0", "RGf0"}, tonemap_slot<neon_tonemap_bayer_float>},
};

constexpr format_kernel<adjustment_fn> whitebalance_rows[] = {
    {{"GRBG", "BA81", "RGGB", "GBRG"}, neon_whitebalance_bayer8},
    {{"BG16", "BA16", "GB16", "RG16"}, neon_whitebalance_bayer16},
};

constexpr format_kernel<adjustment_fn> brightness_contrast_rows[] = {
    {{"YU8p", "Y800"}, neon_brightness_contrast_8},
    {{"Y16 ", "YUGp"}, neon_brightness_contrast_16},
};

// Mono formats are missing here because the kernels rewrite planes 1 and 2, which only planar YUV
// has.
constexpr format_kernel<adjustment_fn> saturation_hue_rows[] = {
    {{"YU8p"}, neon_saturation_hue_8},
    {{"YUGp"}, neon_saturation_hue_16},
};

} // namespace

adjustment_pair_fn neon_find_sharpness_denoise(img::img_type dst, img::img_type src)
{
    // The filter works plane by plane with no change of format or scale, so both images must agree
    // in fourcc, width and height.
    if (dst.fourcc != src.fourcc || dst.width != src.width || dst.height != src.height ||
        dst.width < adjustment_min_width)
        return nullptr;
    return kernel_for(dst.fourcc, sharpness_denoise_rows);
}

adjustment_fn neon_find_tonemapping(img::img_type image)
{
    if (image.width < adjustment_min_width || image.height < 2)
        return nullptr;
    return kernel_for(image.fourcc, tonemapping_rows);
}

adjustment_fn neon_find_whitebalance(img::img_type image)
{
    return image.width < adjustment_min_width ? nullptr : kernel_for(image.fourcc, whitebalance_rows);
}

adjustment_fn neon_find_brightness_contrast(img::img_type image)
{
    return image.width < adjustment_min_width ? nullptr : kernel_for(image.fourcc, brightness_contrast_rows);
}

adjustment_fn neon_find_saturation_hue(img::img_type image)
{
    return image.width < adjustment_min_width ? nullptr : kernel_for(image.fourcc, saturation_hue_rows);
}

// The portable slot's pairs, from 16 pixels wide.
param_conversion_fn neon_find_pwl_fccfloat_to_fcc8(img::img_type dst, img::img_type src)
{
    // The portable resolver is asked only whether it knows the pair; its kernel is dropped, so the
    // two backends cannot drift apart in the formats they accept.
    if (dst.width < adjustment_min_width || portable::portable_find_pwl_fccfloat_to_fcc8(dst, src) == nullptr)
        return nullptr;
    return neon_pwl_fccfloat_to_fcc8;
}

} // namespace pixel_convert::neon
