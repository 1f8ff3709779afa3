#include "img_pipe/inplace_transform_kernels.h"

#include "img_pipe/bayer_transform_kernels.h"
#include "img_pipe/image_functions.h"
#include "img_pipe/post_processing.h"
#include "img_pipe/profile_scope.h"
#include "img_pipe/yuv_transform_kernels.h"

#include <img/fourcc.h>

#include <algorithm>
#include <array>

namespace img_pipe::impl::transform_helper {
namespace {

bool is_bayer16(uint32_t fourcc) noexcept
{
    constexpr std::array<uint32_t, 4> bayer16 = {img::make_fourcc("BG16"), img::make_fourcc("GB16"),
                                                 img::make_fourcc("BA16"), img::make_fourcc("RG16")};
    return std::ranges::find(bayer16, fourcc) != bayer16.end();
}

// The image as the source of a demosaic: marked so that white balance and tone mapping work on a copy, and the
// image is written only by the last step, once every step before it has run.
img::img_descriptor kept(img::img_descriptor image) noexcept
{
    image.flags |= keep_pixels_flag;
    return image;
}

// The mono chain on `work`, then, when asked for, sharpening into `out`; returns the image that holds the result,
// or no image when a step or the sharpening found no implementation.
img::img_descriptor process_mono(transform_state& state, const img::img_descriptor& work,
                                 const img::img_descriptor& out, const transform_pipe_params& params,
                                 tonemapping_result& result)
{
    if (!apply_yXX_mono_inplace_params(state, work, params, result))
        return {};
    if (!needs_sharpness_denoise(params))
        return work;
    if (!has_pixels(out) || !apply_sharpness_denoise(state, out, work, params))
        return {};
    return out;
}

// A 16-bit mosaic without colour processing, adjusted on the mosaic as the long overload passes it on: the green
// filter, which reads the neighbours it changes, from a copy, then white balance and tone mapping. Every step is
// asked for before the filter writes the image.
bool adjust_mosaic16(transform_state& state, const img::img_descriptor& image, const transform_pipe_params& params,
                     tonemapping_result& result)
{
    constexpr uint32_t steps = white_balance_step | tone_mapping_step;
    if (!params.bayer_inplace_filter)
        return apply_adjustment_steps(state, image, params, steps, result);
    if (!requested_adjustments_available(state, image, params, steps))
        return false;
    const auto copy = make_scratch_image(state, image.fourcc, image.width, image.height);
    return copy_same_type(copy, image) && apply_bayer_green_filter(state, image, copy) &&
           apply_adjustment_steps(state, image, params, steps, result);
}

} // namespace

bool transform_unary_mono8or16(transform_state& state, const img::img_descriptor& image,
                               const transform_pipe_params& params, tonemapping_result& result)
{
    profile_scope scope{"transform_unary_mono8or16"};
    if (!needs_sharpness_denoise(params))
        return apply_yXX_mono_inplace_params(state, image, params, result);
    const auto copy = make_scratch_image(state, image.fourcc, image.width, image.height);
    return copy_same_type(copy, image) && has_pixels(process_mono(state, copy, image, params, result));
}

bool transform_unary_MonoXX(transform_state& state, const img::img_descriptor& image,
                            const transform_pipe_params& params, tonemapping_result& result)
{
    profile_scope scope{"transform_unary_MonoXX"};
    const uint32_t mono16 = img::make_fourcc("Y16 ");
    const auto unpacked = make_scratch_image(state, mono16, image.width, image.height);
    if (!has_pixels(unpacked) || !functions::transform_image(state, unpacked, image))
        return false;
    const auto sharpened = needs_sharpness_denoise(params)
                               ? make_scratch_image(state, mono16, image.width, image.height)
                               : img::img_descriptor{};
    const auto processed = process_mono(state, unpacked, sharpened, params, result);
    return has_pixels(processed) && functions::transform_image(state, image, processed);
}

bool transform_unary_yuv_packed(transform_state& state, const img::img_descriptor& image,
                                const transform_pipe_params& params, tonemapping_result& result)
{
    profile_scope scope{"transform_unary_yuv_packed"};
    const auto planar = make_scratch_image(state, img::make_fourcc("YU8p"), image.width, image.height);
    return has_pixels(planar) && functions::transform_image(state, planar, image) &&
           transform_YUV8p_to_YUVXX_helper(state, image, planar, params, result);
}

bool transform_unary_by8(transform_state& state, const img::img_descriptor& image, const transform_pipe_params& params,
                         tonemapping_result& result)
{
    profile_scope scope{"transform_unary_by8"};
    if (needs_color_processing(params) || params.smooth_2x2 || params.bayer_inplace_filter || params.pixelfix)
        return transform_unary_bayer8_helper(state, image, params, result);
    return apply_adjustment_steps(state, image, params, white_balance_step | tone_mapping_step, result);
}

// The 8-bit demosaic with all its steps, mosaicked back: the planar route's "YU8p" straight into the image,
// every other route through a "BGR3" image.
bool transform_unary_bayer8_helper(transform_state& state, const img::img_descriptor& image,
                                   const transform_pipe_params& params, tonemapping_result& result)
{
    profile_scope scope{"transform_unary_bayer8_helper"};
    if (wants_planar_route(params))
        return transform_bayer8_to_bgr_helper(state, image, kept(image), params, result, false, false);
    const auto colour = make_scratch_image(state, img::make_fourcc("BGR3"), image.width, image.height);
    if (!has_pixels(colour) ||
        !transform_bayer8_to_bgr_helper(state, colour, kept(image), params, result, false, false))
        return false;
    return functions::transform_image(state, image, colour);
}

bool transform_unary_byXX(transform_state& state, const img::img_descriptor& image,
                          const transform_pipe_params& params, tonemapping_result& result)
{
    profile_scope scope{"transform_unary_byXX"};
    if (is_bayer16(image.fourcc) && !needs_color_processing(params))
        return adjust_mosaic16(state, image, params, result);
    const auto colour = make_scratch_image(state, img::make_fourcc("RGB6"), image.width, image.height);
    return has_pixels(colour) && transform_by10or12or16_to_bgra64(state, colour, kept(image), params, result) &&
           functions::transform_image(state, image, colour);
}

} // namespace img_pipe::impl::transform_helper
