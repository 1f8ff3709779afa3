#pragma once

#include <pixel_convert/transform_params.h>

#include <img/img_descriptor.h>

// In-place colour adjustments; a FourCC a kernel does not serve leaves the image unchanged.
namespace pixel_convert::portable {

void whitebalance_bayer8(img::img_descriptor image, const adjustment_params& params) noexcept;
void whitebalance_bayer16(img::img_descriptor image, const adjustment_params& params) noexcept;
void whitebalance_bayer_float(img::img_descriptor image, const adjustment_params& params) noexcept;

// Plane 0 only: the luma of planar YUV, the whole of a mono image.
void brightness_contrast_8(img::img_descriptor image, const adjustment_params& params) noexcept;
void brightness_contrast_16(img::img_descriptor image, const adjustment_params& params) noexcept;

// The two chroma planes of planar YUV.
void saturation_hue_8(img::img_descriptor image, const adjustment_params& params) noexcept;
void saturation_hue_16(img::img_descriptor image, const adjustment_params& params) noexcept;

} // namespace pixel_convert::portable
