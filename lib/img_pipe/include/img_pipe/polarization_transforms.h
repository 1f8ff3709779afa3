#pragma once

#include "img_pipe/transform_params.h"
#include "img_pipe/transform_state.h"

#include <img/img_descriptor.h>

// The kernel of every polarization row of the transform table: raw pass-through, the half-size products, the colour
// ADI layout and the visualizations into "BGR4".
namespace img_pipe::impl::transform_helper {

bool transform_polarization_img_to_XX(transform_state& state, const img::img_descriptor& dst,
                                      const img::img_descriptor& src, const transform_pipe_params& params,
                                      tonemapping_result& result);

} // namespace img_pipe::impl::transform_helper
