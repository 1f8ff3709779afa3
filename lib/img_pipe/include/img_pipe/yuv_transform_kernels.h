#pragma once

#include "img_pipe/transform_params.h"
#include "img_pipe/transform_state.h"

#include <img/img_descriptor.h>

// The kernels of the transform-table rows whose source is a YUV layout. Adjustments run on the planar 8-bit form
// "YU8p"; a step the backends lack for the images stops a kernel and leaves its destination unchanged.
namespace img_pipe::impl::transform_helper {

// "YUY2", "Y412", "Y411", "I420", "YV12" to "BGR3" or "BGR4"; no adjustment.
bool transform_yuv_to_bgr(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                          const transform_pipe_params& params, tonemapping_result& result);
// "YUY2", "Y412", "Y411" to "I420" or "YV12"; no adjustment.
bool transform_yuv_packed_to_yuv_planar(transform_state& state, const img::img_descriptor& dst,
                                        const img::img_descriptor& src, const transform_pipe_params& params,
                                        tonemapping_result& result);
// A packed YUV layout to itself: a copy, or through "YU8p" with saturation, hue, brightness, contrast, gamma and
// sharpening. No tone mapping on this row.
bool transform_yuv_to_yuv_via_yuv8p(transform_state& state, const img::img_descriptor& dst,
                                    const img::img_descriptor& src, const transform_pipe_params& params,
                                    tonemapping_result& result);
// Tone mapping, saturation and hue, brightness, contrast and gamma and sharpening on the "YU8p" image `src` (changed
// in place), then its conversion into dst. Returns whether dst was written.
bool transform_YUV8p_to_YUVXX_helper(transform_state& state, const img::img_descriptor& dst,
                                     const img::img_descriptor& src, const transform_pipe_params& params,
                                     tonemapping_result& result);

} // namespace img_pipe::impl::transform_helper
