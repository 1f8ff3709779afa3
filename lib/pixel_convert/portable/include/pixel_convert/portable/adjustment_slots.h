#pragma once

#include <pixel_convert/conversion_backend_table.h>

// What the portable backend's adjustment slots accept, and the small kernels that live with them.
namespace pixel_convert::portable {

adjustment_pair_fn portable_find_sharpness_denoise(img::img_type dst, img::img_type src);
adjustment_fn portable_find_tonemapping(img::img_type image);
// Bayer white balance (8-bit, 16-bit, float), brightness and contrast of mono and planar-YUV luma, saturation and
// hue of planar YUV: by FourCC alone, at any size.
adjustment_fn portable_find_whitebalance(img::img_type image);
adjustment_fn portable_find_brightness_contrast(img::img_type image);
adjustment_fn portable_find_saturation_hue(img::img_type image);
param_conversion_fn portable_find_pwl_fccfloat_to_fcc8(img::img_type dst, img::img_type src);

// In place: each pixel becomes the rounded mean of its 2 x 2 block to the right and below; the last row and
// column keep their values.
void smooth_2x2_y8(img::img_descriptor image) noexcept;
void apply_2x2_smooth_y8(img::img_descriptor image, const adjustment_params& params);

// Green-site equalisation of Bayer images from 4 x 4, dst of the source's format; null for other formats and
// smaller images.
using green_filter_fn = void (*)(img::img_descriptor dst, img::img_descriptor src);
green_filter_fn choose_bayer_green_filter(img::img_type dst, img::img_type src) noexcept;
void bayer_green_filter_u8(img::img_descriptor dst, img::img_descriptor src) noexcept;
void bayer_green_filter_u16(img::img_descriptor dst, img::img_descriptor src) noexcept;

// Float samples times the gain in decibels to bytes: (v x g) x 255 + 0.5, saturated.
void float_to_u8_with_gain(img::img_descriptor dst, img::img_descriptor src, const transform_params& params);

} // namespace pixel_convert::portable
