#pragma once

#include <pixel_convert/conversion_backend_table.h>
#include <pixel_convert/transform_params.h>

#include <img/img_descriptor.h>

#include <array>

// The NEON demosaic kernels behind the by-edge and by-matrix slots, with their tables. They serve 8-bit Bayer
// images from a width of 32 (36 for "I420") and 16-bit Bayer images from 32; narrower ones fall through to the
// portable kernels.
namespace pixel_convert::neon {

// Edge-directed: green along the flatter direction, optional green smoothing and colour matrix. Averages round
// half up, so each channel equals the portable result or exceeds it by one (before the matrix).
bool neon_edge_demosaic_to_bgr24(img::img_descriptor dst, img::img_descriptor src,
                                 const transform_params& params) noexcept;
bool neon_edge_demosaic_to_bgra32(img::img_descriptor dst, img::img_descriptor src,
                                  const transform_params& params) noexcept;

// By matrix: weighted sums of the 5 x 5 neighbourhood. The 8-bit results equal the portable ones except the
// "I420" chroma, whose block means truncate; the 16-bit sums start with one fused multiply-add.
bool neon_matrix_demosaic_bayer8(img::img_descriptor dst, img::img_descriptor src,
                                 const transform_params& params) noexcept;
// False, having written nothing, when its two rows of chroma sums cannot be allocated.
bool neon_matrix_demosaic_bayer8_to_i420(img::img_descriptor dst, img::img_descriptor src,
                                         const transform_params& params) noexcept;
bool neon_matrix_demosaic_bayer16(img::img_descriptor dst, img::img_descriptor src,
                                  const transform_params& params) noexcept;

param_conversion_table neon_edge_demosaic_table();            // "BGR4", "BGR3" <- 8-bit Bayer
param_conversion_table neon_table_bayer16_by_matrix();        // "YUGp", "RGB6", "BGR4", "Y16 " <- 16-bit Bayer
param_conversion_table neon_table_bayer8_by_matrix();         // "YU8p", "BGR4", "BGR3" <- 8-bit Bayer
param_conversion_table neon_table_bayer8_to_i420_by_matrix(); // "I420" <- 8-bit Bayer

// The by-matrix tables in search order.
extern const std::array<param_table_getter, 3> neon_by_matrix_getters;

// The two slots: the first row serving the pair, or null.
demosaic_fn neon_find_by_matrix(img::img_type dst, img::img_type src) noexcept;
demosaic_fn neon_find_by_edge(img::img_type dst, img::img_type src) noexcept;

} // namespace pixel_convert::neon
