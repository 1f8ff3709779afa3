/*
 * Gives conversions from BGR, and the mono conversion that YUV sources share, the common kernel
 * signature. Apart from the plain copy, the kernels forward to functions::transform_image, which
 * finds the backend conversion for the two images and returns false when there is none. The
 * request's parameters and the tone mapping result are ignored, so adjustments have no effect on
 * these routes.
 */
#include "img_pipe/transform_kernels.h"

#include "img_pipe/image_functions.h"
#include "img_pipe/post_processing.h"
#include "img_pipe/profile_scope.h"

namespace img_pipe::impl::transform_helper {

// Each of these is one backend conversion; a pair the backends lack for the exact images leaves dst unchanged.

bool transform_BGRXX_to_BGRXX(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                              const transform_pipe_params&, tonemapping_result&)
{
    profile_scope scope{"transform_BGRXX_to_BGRXX"};
    return functions::transform_image(state, dst, src);
}

bool transform_BGRXX_to_ByXX(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                             const transform_pipe_params&, tonemapping_result&)
{
    profile_scope scope{"transform_BGRXX_to_ByXX"};
    return functions::transform_image(state, dst, src);
}

bool transform_BGRXX_to_YuvXX(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                              const transform_pipe_params&, tonemapping_result&)
{
    profile_scope scope{"transform_BGRXX_to_YuvXX"};
    return functions::transform_image(state, dst, src);
}

// One body is enough for both source families because the conversion is looked up from the types
// of the images themselves.
bool transform_BGRXX_and_YUV_to_MONO8(transform_state& state, const img::img_descriptor& dst,
                                      const img::img_descriptor& src, const transform_pipe_params&,
                                      tonemapping_result&)
{
    profile_scope scope{"transform_BGRXX_and_YUV_to_MONO8"};
    return functions::transform_image(state, dst, src);
}

bool transform_bgr_to_bgr(transform_state&, const img::img_descriptor& dst, const img::img_descriptor& src,
                          const transform_pipe_params&, tonemapping_result&)
{
    profile_scope scope{"transform_bgr_to_bgr"};
    // The copy needs no conversion function, so the state's backends and pool play no part.
    return copy_same_type(dst, src);
}

} // namespace img_pipe::impl::transform_helper
