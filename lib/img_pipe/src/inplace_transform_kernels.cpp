#include "img_pipe/inplace_transform_kernels.h"

#include "img_pipe/image_functions.h"
#include "img_pipe/post_processing.h"
#include "img_pipe/profile_scope.h"
#include "img_pipe/yuv_transform_kernels.h"

#include <img/fourcc.h>
#include <img/image_copy.h>

namespace img_pipe::impl::transform_helper {
namespace {

bool has_pixels(const img::img_descriptor& image) noexcept
{
    return image.planes[0].data != nullptr;
}

// The mono chain on `work`, then, when asked for, sharpening into `out`; returns the image that holds the result.
img::img_descriptor process_mono(transform_state& state, const img::img_descriptor& work,
                                 const img::img_descriptor& out, const transform_pipe_params& params,
                                 tonemapping_result& result)
{
    apply_yXX_mono_inplace_params(state, work, params, result);
    if (!needs_sharpness_denoise(params))
        return work;
    apply_sharpness_denoise(state, out, work, params);
    return out;
}

} // namespace

void transform_unary_mono8or16(transform_state& state, const img::img_descriptor& image,
                               const transform_pipe_params& params, tonemapping_result& result)
{
    profile_scope scope{"transform_unary_mono8or16"};
    if (!needs_sharpness_denoise(params)) {
        apply_yXX_mono_inplace_params(state, image, params, result);
        return;
    }
    const auto copy = make_scratch_image(state, image.fourcc, image.width, image.height);
    if (!has_pixels(copy))
        return;
    img::copy_image_if_same_format(copy, image);
    process_mono(state, copy, image, params, result);
}

void transform_unary_MonoXX(transform_state& state, const img::img_descriptor& image,
                            const transform_pipe_params& params, tonemapping_result& result)
{
    profile_scope scope{"transform_unary_MonoXX"};
    const uint32_t mono16 = img::make_fourcc("Y16 ");
    const auto unpacked = make_scratch_image(state, mono16, image.width, image.height);
    if (!has_pixels(unpacked) || !functions::transform_image(state, unpacked, image))
        return;
    img::img_descriptor sharpened;
    if (needs_sharpness_denoise(params)) {
        sharpened = make_scratch_image(state, mono16, image.width, image.height);
        if (!has_pixels(sharpened))
            return;
    }
    functions::transform_image(state, image, process_mono(state, unpacked, sharpened, params, result));
}

void transform_unary_yuv_packed(transform_state& state, const img::img_descriptor& image,
                                const transform_pipe_params& params, tonemapping_result& result)
{
    profile_scope scope{"transform_unary_yuv_packed"};
    const auto planar = make_scratch_image(state, img::make_fourcc("YU8p"), image.width, image.height);
    if (!has_pixels(planar) || !functions::transform_image(state, planar, image))
        return;
    transform_YUV8p_to_YUVXX_helper(state, image, planar, params, result);
}

} // namespace img_pipe::impl::transform_helper
