/*
 * Declares conversion kernels that share the signature of transform_kernel, so a row's builder can
 * hand any of them back as the plain function pointer in a transform_selection. The state passed
 * in carries what a call works with: the backend list, the thread pool and the scratch arena. A
 * change to a parameter or return type here has to be made in that pointer type and the other
 * kernels too.
 */
#pragma once

#include "img_pipe/transform_params.h"
#include "img_pipe/transform_state.h"

#include <img/img_descriptor.h>

// The kernels of the transform-table rows whose source is a BGR layout: one backend conversion each.
namespace img_pipe::impl::transform_helper {

// As for every transform_kernel, true means the whole destination was written and false means it
// was left as it was, so a missing backend has to be noticed before the first row is written.
bool transform_BGRXX_to_BGRXX(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                              const transform_pipe_params& params, tonemapping_result& result);
bool transform_BGRXX_to_ByXX(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                             const transform_pipe_params& params, tonemapping_result& result);
bool transform_BGRXX_to_YuvXX(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                              const transform_pipe_params& params, tonemapping_result& result);
bool transform_BGRXX_and_YUV_to_MONO8(transform_state& state, const img::img_descriptor& dst,
                                      const img::img_descriptor& src, const transform_pipe_params& params,
                                      tonemapping_result& result);
bool transform_bgr_to_bgr(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                          const transform_pipe_params& params, tonemapping_result& result);

} // namespace img_pipe::impl::transform_helper
