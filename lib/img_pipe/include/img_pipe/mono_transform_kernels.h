#pragma once

#include "img_pipe/transform_params.h"
#include "img_pipe/transform_state.h"

#include <img/img_descriptor.h>

// The kernels of the transform-table rows whose source is a mono layout: the mono chain and sharpening around
// the backends' conversions. A source marked `keep_pixels_flag` is adjusted on a copy, otherwise in place.
namespace img_pipe::impl::transform_helper {

bool transform_MONO8_to_BGRx(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                             const transform_pipe_params& params, tonemapping_result& result);
bool transform_MONO8_to_YUV411_planar(transform_state& state, const img::img_descriptor& dst,
                                      const img::img_descriptor& src, const transform_pipe_params& params,
                                      tonemapping_result& result);
bool transform_MONOXX_to_YUV411_planar(transform_state& state, const img::img_descriptor& dst,
                                       const img::img_descriptor& src, const transform_pipe_params& params,
                                       tonemapping_result& result);
bool transform_MonoXX_to_BGRA32(transform_state& state, const img::img_descriptor& dst,
                                const img::img_descriptor& src, const transform_pipe_params& params,
                                tonemapping_result& result);
bool transform_MonoXX_to_Mono8or16(transform_state& state, const img::img_descriptor& dst,
                                   const img::img_descriptor& src, const transform_pipe_params& params,
                                   tonemapping_result& result);
bool transform_Mono8or16_to_Mono8or16(transform_state& state, const img::img_descriptor& dst,
                                      const img::img_descriptor& src, const transform_pipe_params& params,
                                      tonemapping_result& result);

} // namespace img_pipe::impl::transform_helper
