#pragma once

#include <pixel_convert/transform_params.h>

#include <img/img_descriptor.h>

#include <cstdint>

// The edge-aware 5 x 5 luma filter (denoise in flat areas, unsharp mask at edges), the chroma box mean and the
// border rows both share, for stripes as well as whole images.
namespace pixel_convert {

// Denoise gain and offset, sharpen gain and subtrahend.
struct sharpness_curve
{
    int32_t g = 0, o = 0, a = 0, b = 0;
};
struct sharpness_curve_f
{
    float gf = 0.f, of = 0.f, af = 0.f, bf = 0.f;
};

sharpness_curve sharpness_curve_params(int32_t denoise, int32_t sharpness) noexcept;
sharpness_curve_f sharpness_curve_params_f(int32_t denoise, int32_t sharpness) noexcept;

void sharpness_denoise_8(img::img_descriptor dst, img::img_descriptor src, const adjustment_params& params);
void sharpness_denoise_16(img::img_descriptor dst, img::img_descriptor src, const adjustment_params& params);

// Plane 0 only.
void sharpness_denoise_rows_8(img::img_descriptor dst, img::img_descriptor src, int32_t sharpness,
                              int32_t denoise) noexcept;
void sharpness_denoise_rows_16(img::img_descriptor dst, img::img_descriptor src, int32_t sharpness,
                               int32_t denoise) noexcept;

// Chroma planes of "YU8p" / "YUGp", or a whole mono or raw image, by the plain 5 x 5 mean.
void box_filter_5x5_8(img::img_descriptor dst, img::img_descriptor src) noexcept;
void box_filter_5x5_16(img::img_descriptor dst, img::img_descriptor src) noexcept;

// Copies the top rows that have no rows above them and returns the first row to filter; end_row receives the
// row after the last one to filter.
int filter_rows_top_border_8(int& end_row, img::img_descriptor dst, img::img_descriptor src) noexcept;
int filter_rows_top_border_16(int& end_row, img::img_descriptor dst, img::img_descriptor src) noexcept;
// Copies the bottom two rows unless the image has rows below it.
void copy_bottom_border_rows_8(img::img_descriptor dst, img::img_descriptor src) noexcept;
void copy_bottom_border_rows_16(img::img_descriptor dst, img::img_descriptor src) noexcept;

// "YU8p" or "YUGp", whose chroma planes the kernels copy or box-filter.
bool is_planar_yuv(uint32_t fourcc) noexcept;

// The kernels' common frame: plane 0 by the luma filter; for planar YUV the chroma planes are copied when denoise
// is 0 and box-filtered otherwise.
using luma_filter_fn = void (*)(img::img_descriptor dst, img::img_descriptor src, int32_t sharpness,
                                int32_t denoise) noexcept;
using chroma_filter_fn = void (*)(img::img_descriptor dst, img::img_descriptor src) noexcept;
void filter_luma_and_chroma(img::img_descriptor dst, img::img_descriptor src, const adjustment_params& params,
                            luma_filter_fn luma, chroma_filter_fn chroma);

// Images up to 4 pixels wide are copied (the chroma planes only for planar sources); false when dst is wider.
bool copy_small_or_planar(img::img_descriptor dst, img::img_descriptor src) noexcept;
void copy_chroma_planes(img::img_descriptor dst, img::img_descriptor src) noexcept;

} // namespace pixel_convert
