#pragma once

#include "img_pipe/transform_params.h"
#include "img_pipe/transform_state.h"

#include <img/img_descriptor.h>

// The kernels of the in-place table: each converts the image into a working form in scratch when it needs one,
// processes it and converts it back into its own FourCC. A step the backends lack for the image leaves the image
// unchanged; no scratch is ever written back that the step before did not fill.
namespace img_pipe::impl::transform_helper {

// "Y800" and "Y16 ": the mono chain, then sharpening from a scratch copy when asked for.
bool transform_unary_mono8or16(transform_state& state, const img::img_descriptor& image,
                               const transform_pipe_params& params, tonemapping_result& result);
// Packed 10- and 12-bit mono: through "Y16 " and back; packed layouts need their width multiples to be written.
bool transform_unary_MonoXX(transform_state& state, const img::img_descriptor& image,
                            const transform_pipe_params& params, tonemapping_result& result);
// "YUY2", "Y412", "Y411": through "YU8p" and back.
bool transform_unary_yuv_packed(transform_state& state, const img::img_descriptor& image,
                                const transform_pipe_params& params, tonemapping_result& result);

// 8-bit Bayer: white balance and tone mapping on the mosaic, or, for colour processing, smoothing, pixel fix or the
// green filter, demosaiced into scratch, processed and mosaicked back.
bool transform_unary_by8(transform_state& state, const img::img_descriptor& image, const transform_pipe_params& params,
                         tonemapping_result& result);
// The demosaic-and-remosaic form of the 8-bit Bayer kernel; returns whether the image was written.
bool transform_unary_bayer8_helper(transform_state& state, const img::img_descriptor& image,
                                   const transform_pipe_params& params, tonemapping_result& result);
// 10-, 12- and 16-bit Bayer: through "RGB6" and back, except a 16-bit mosaic without colour processing, which is
// green-filtered, white-balanced and tone-mapped in place.
bool transform_unary_byXX(transform_state& state, const img::img_descriptor& image,
                          const transform_pipe_params& params, tonemapping_result& result);

} // namespace img_pipe::impl::transform_helper
