#pragma once

#include "img_pipe/transform_params.h"
#include "img_pipe/transform_state.h"

#include <img/img_descriptor.h>

// The kernels of the transform-table rows whose source is a PWL-companded RGGB mosaic ("PWL1", "PWL2", "PWL3").
namespace img_pipe::impl::transform_helper {

// To "RGf0": decompanded, with the call's white-balance gains.
bool transform_pwl_to_float_image(transform_state& state, const img::img_descriptor& dst,
                                  const img::img_descriptor& src, const transform_pipe_params& params,
                                  tonemapping_result& result);
// To "BGR4": decompanded to an 8-bit "RGGB" mosaic, white-balanced on the way, then demosaiced. With tone mapping the
// mosaic goes through "RGf0" and the tone mapping; without, straight through the white-balance tables, whose gain
// is `pwl_gain_db` clamped to [0, 120]. A missing decompanding leaves dst unchanged.
bool transform_pwl_bayer_to_x(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                              const transform_pipe_params& params, tonemapping_result& result);

} // namespace img_pipe::impl::transform_helper
