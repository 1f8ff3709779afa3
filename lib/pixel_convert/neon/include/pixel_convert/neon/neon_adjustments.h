#pragma once

#include <pixel_convert/conversion_backend_table.h>
#include <pixel_convert/tonemap.h>

#include <cstddef>
#include <cstdint>

// The NEON backend's adjustment slots and their kernels: sharpness and denoise, tone mapping, white balance,
// brightness and contrast, saturation and hue, 2x2 smoothing and float to 8 bits. Each slot declines images
// narrower than its kernels need, and the portable backend serves those.
namespace pixel_convert::neon {

// The narrowest image the adjustment kernels vectorize (2x2 smoothing aside): their slots decline narrower ones,
// and a kernel called on one runs the portable code.
constexpr int32_t adjustment_min_width = 16;

// Slot resolvers.
adjustment_pair_fn neon_find_sharpness_denoise(img::img_type dst, img::img_type src);
adjustment_fn neon_find_tonemapping(img::img_type image);
adjustment_fn neon_find_whitebalance(img::img_type image);
adjustment_fn neon_find_brightness_contrast(img::img_type image);
adjustment_fn neon_find_saturation_hue(img::img_type image);
param_conversion_fn neon_find_pwl_fccfloat_to_fcc8(img::img_type dst, img::img_type src);

// Sharpness and denoise: the luma plane by the edge-aware 5 x 5 filter, the chroma planes of planar YUV copied
// (denoise 0) or box-filtered. Destination and source are different images; narrower than 16 is left alone.
void neon_sharpness_denoise_8(img::img_descriptor dst, img::img_descriptor src, const adjustment_params& params);
void neon_sharpness_denoise_16(img::img_descriptor dst, img::img_descriptor src, const adjustment_params& params);
void neon_sharpness_denoise_rows_8(img::img_descriptor dst, img::img_descriptor src, int32_t sharpness,
                                   int32_t denoise) noexcept;
void neon_sharpness_denoise_rows_16(img::img_descriptor dst, img::img_descriptor src, int32_t sharpness,
                                    int32_t denoise) noexcept;
// Planes 1 and 2 of "YU8p" / "YUGp", or a whole "Y800" / "Y16 " image; other formats are left alone.
void neon_box_filter_5x5_8(img::img_descriptor dst, img::img_descriptor src) noexcept;
void neon_box_filter_5x5_16(img::img_descriptor dst, img::img_descriptor src) noexcept;

// Tone mapping of 16-bit and float Bayer images in place; the image is unchanged when the scratch is smaller
// than tonemap_line_buffer_size (16-bit: also below 16 x 2).
void neon_tonemap_bayer16(img::img_descriptor image, const tonemapping_factors& factors, tonemap_curve& curve,
                          uint8_t* scratch, size_t scratch_bytes) noexcept;
void neon_tonemap_bayer_float(img::img_descriptor image, const tonemapping_factors& factors, tonemap_curve& curve,
                              uint8_t* scratch, size_t scratch_bytes) noexcept;
// One float row in place against its partner row; phase 1 takes the partner sample from the even column of
// each pair, phase 0 from the odd one.
void neon_tonemap_bayer_float_row(float* row, const float* partner_row, int32_t width, const float* sigma,
                                  int phase, float scale, float offset) noexcept;

// In place.
void neon_whitebalance_bayer8(img::img_descriptor image, const adjustment_params& params);
void neon_whitebalance_bayer16(img::img_descriptor image, const adjustment_params& params);
void neon_brightness_contrast_8(img::img_descriptor image, const adjustment_params& params);
void neon_brightness_contrast_16(img::img_descriptor image, const adjustment_params& params);
void neon_saturation_hue_8(img::img_descriptor image, const adjustment_params& params);
void neon_saturation_hue_16(img::img_descriptor image, const adjustment_params& params);

// In-place 2x2 smoothing of an 8-bit mono image; below 32 pixels wide the portable function does it.
void neon_smooth_2x2_y8(img::img_descriptor image, const adjustment_params& params);

// Float samples times the gain in decibels to bytes, truncated (NaN gives 0); below 16 pixels wide the portable
// kernel does it.
void neon_pwl_fccfloat_to_fcc8(img::img_descriptor dst, img::img_descriptor src, const transform_params& params);

} // namespace pixel_convert::neon
