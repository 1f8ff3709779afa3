/*
 * Carries out the YUV transforms, each as a chain of steps that stops and returns false at the
 * first failure. Two routes are a single conversion through as_i420_view and ignore the
 * parameters. The other two work on a "YU8p" image and finish in adjust_yuv8p_into, which applies
 * the adjustments and writes dst last.
 */
#include "img_pipe/yuv_transform_kernels.h"

#include "img_pipe/image_functions.h"
#include "img_pipe/post_processing.h"
#include "img_pipe/profile_scope.h"
#include "img_pipe/yv12_view.h"

#include <img/fourcc.h>

namespace img_pipe::impl::transform_helper {
namespace {

// Whether a YUV-to-YUV row has anything to do beyond copying.
bool needs_yuv_adjustment(const transform_pipe_params& params) noexcept
{
    // The neutral values are compared exactly, so a saturation of 1 with a hue of 0 counts as
    // unchanged, while 1.01 already takes the longer route.
    return params.saturation != 1.f || params.hue != 0.f || needs_brightness_contrast_gamma(params) ||
           needs_sharpness_denoise(params);
}

// The adjustments every "YU8p" route shares, then the conversion into dst: `yuv` is changed in place, and the
// sharpened copy goes into a second scratch "YU8p" image.
bool adjust_yuv8p_into(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& yuv,
                       const transform_pipe_params& params)
{
    if (!apply_img_yuvp_params(state, yuv, params) || !apply_brightness_contrast_gamma(state, yuv, params))
        return false;
    // Without sharpening or denoising, yuv can be converted directly and the second scratch image
    // is saved.
    if (!needs_sharpness_denoise(params))
        return functions::transform_image(state, dst, yuv);
    const auto sharpened = make_scratch_image(state, yuv.fourcc, yuv.width, yuv.height);
    // A failed scratch request shows up as an image without pixels, so it is tested before
    // anything is written to it.
    if (!has_pixels(sharpened))
        return false;
    return apply_sharpness_denoise(state, sharpened, yuv, params) && functions::transform_image(state, dst, sharpened);
}

} // namespace

bool transform_yuv_to_bgr(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                          const transform_pipe_params&, tonemapping_result&)
{
    profile_scope scope{"transform_yuv_to_bgr"};
    return functions::transform_image(state, dst, as_i420_view(src));
}

bool transform_yuv_packed_to_yuv_planar(transform_state& state, const img::img_descriptor& dst,
                                        const img::img_descriptor& src, const transform_pipe_params&,
                                        tonemapping_result&)
{
    profile_scope scope{"transform_yuv_packed_to_yuv_planar"};
    return functions::transform_image(state, as_i420_view(dst), src);
}

bool transform_yuv_to_yuv_via_yuv8p(transform_state& state, const img::img_descriptor& dst,
                                    const img::img_descriptor& src, const transform_pipe_params& params,
                                    tonemapping_result&)
{
    profile_scope scope{"transform_yuv_to_yuv_via_yuv8p"};
    if (!needs_yuv_adjustment(params))
        return copy_same_type(dst, src);
    // The adjustments overwrite their input, so src is first converted into a scratch image and
    // stays unchanged.
    const auto yuv = make_scratch_image(state, img::make_fourcc("YU8p"), src.width, src.height);
    return has_pixels(yuv) && functions::transform_image(state, yuv, src) && adjust_yuv8p_into(state, dst, yuv, params);
}

bool transform_YUV8p_to_YUVXX_helper(transform_state& state, const img::img_descriptor& dst,
                                     const img::img_descriptor& src, const transform_pipe_params& params,
                                     tonemapping_result& result)
{
    profile_scope scope{"img_pipe::impl::transform_helper::transform_YUV8p_to_YUVXX_helper"};
    // There is no working copy here: the adjustments are applied to the pixels of src itself, so
    // the caller must pass an image that may be overwritten. Tone mapping comes first, so the
    // adjustments act on its result.
    return apply_tonemapping(state, src, params, result) && adjust_yuv8p_into(state, dst, src, params);
}

} // namespace img_pipe::impl::transform_helper
