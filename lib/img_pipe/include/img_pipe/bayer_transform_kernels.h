#pragma once

#include "img_pipe/transform_params.h"
#include "img_pipe/transform_state.h"

#include <img/img_descriptor.h>

// The kernels of the transform-table rows whose source is a Bayer mosaic, and the demosaic helpers that other
// kernels share. A helper returns whether it wrote dst: a step without an implementation for the images stops
// it, and dst is then left unchanged.
namespace img_pipe::impl::transform_helper {

// Gamma and sharpening work on planar YUV, so they send the demosaic through "YU8p".
bool wants_planar_route(const transform_pipe_params& params) noexcept;
// 8-bit Bayer to "BGR3", "BGR4", "I420" or "YV12": white balance and tone mapping on the mosaic, then the
// edge demosaic, the matrix demosaic, or the matrix demosaic into "YU8p" with gamma and sharpening.
bool transform_bayer8_to_bgr_helper(transform_state& state, const img::img_descriptor& dst,
                                    const img::img_descriptor& src, const transform_pipe_params& params,
                                    tonemapping_result& result, bool wb_done, bool skip_tonemap);
// The matrix demosaic with the call's colour matrix, brightness, contrast, saturation and hue; gamma on the luma
// of a "YU8p" or "YUGp" destination.
bool transform_by_to_out(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                         const transform_pipe_params& params);
// 10-, 12- and 16-bit Bayer (unpacked or packed) to "RGB6", always by matrix; also the kernel of its rows.
bool transform_by10or12or16_to_bgra64(transform_state& state, const img::img_descriptor& dst,
                                      const img::img_descriptor& src, const transform_pipe_params& params,
                                      tonemapping_result& result);

// Row kernels.
bool transform_bayer8_to_bgr_helper(transform_state& state, const img::img_descriptor& dst,
                                    const img::img_descriptor& src, const transform_pipe_params& params,
                                    tonemapping_result& result);
bool transform_by10or12or16_to_bgra32(transform_state& state, const img::img_descriptor& dst,
                                      const img::img_descriptor& src, const transform_pipe_params& params,
                                      tonemapping_result& result);
bool transform_Bayer8_to_MONO8(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                               const transform_pipe_params& params, tonemapping_result& result);
bool transform_BayerXX_to_MONO8(transform_state& state, const img::img_descriptor& dst,
                                const img::img_descriptor& src, const transform_pipe_params& params,
                                tonemapping_result& result);
bool transform_by8_to_raw8(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                           const transform_pipe_params& params, tonemapping_result& result);
bool transform_by16_to_raw16(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                             const transform_pipe_params& params, tonemapping_result& result);
bool transform_by1x_to_raw16(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                             const transform_pipe_params& params, tonemapping_result& result);
bool transform_by_packed_to_out(transform_state& state, const img::img_descriptor& dst,
                                const img::img_descriptor& src, const transform_pipe_params& params,
                                tonemapping_result& result);

} // namespace img_pipe::impl::transform_helper
