#pragma once

#include <pixel_convert/packing_class.h>
#include <pixel_convert/stripe_flags.h>
#include <pixel_convert/transform_params.h>

#include <img/img_descriptor.h>

#include <cstdint>

// Bayer demosaicing of the by-edge and by-matrix slots. A stripe of a larger image reads the rows its flags
// say exist above and below it; without them the borders mirror by two rows.
namespace pixel_convert::portable {

// 8-bit Bayer to "BGR3" / "BGR4" by gradient-tested green, optional green smoothing and colour matrix.
bool edge_demosaic_to_bgr3(img::img_descriptor dst, img::img_descriptor src, const transform_params& params) noexcept;
bool edge_demosaic_to_bgr4(img::img_descriptor dst, img::img_descriptor src, const transform_params& params) noexcept;

// Bayer to colour or luma/chroma by weighted sums of the 5 x 5 neighbourhood.
bool matrix_demosaic_u16(img::img_descriptor dst, img::img_descriptor src, const transform_params& params) noexcept;
bool matrix_demosaic_u8(img::img_descriptor dst, img::img_descriptor src, const transform_params& params) noexcept;
// Keeps its two accumulator rows in the parameters' chroma sums, else in memory of its own; false, having written
// nothing, when that cannot be had.
bool matrix_demosaic_u8_to_i420(img::img_descriptor dst, img::img_descriptor src,
                                const transform_params& params) noexcept;

} // namespace pixel_convert::portable
