#include "img_pipe/mono_transform_kernels.h"

#include "img_pipe/image_functions.h"
#include "img_pipe/post_processing.h"
#include "img_pipe/profile_scope.h"
#include "img_pipe/yv12_view.h"

#include <img/fourcc.h>

#include <optional>

namespace img_pipe::impl::transform_helper {
namespace {

using img::make_fourcc;

// The source with the mono chain applied: itself, or a copy when its pixels must be kept; none when the copy
// has no room or a step has no backend for the image (the chain asks before it touches the source).
std::optional<img::img_descriptor> mono_adjusted(transform_state& state, const img::img_descriptor& src,
                                                 const transform_pipe_params& params, tonemapping_result& result)
{
    if (!needs_mono_processing(params))
        return src;
    const auto work = writable_image(state, src);
    if (!has_pixels(work) || !apply_yXX_mono_inplace_params(state, work, params, result))
        return std::nullopt;
    return work;
}

// The mono chain, then sharpening into a temporary: the image the conversion reads. None when a step found no
// room or no implementation, so that nothing stale reaches the destination.
std::optional<img::img_descriptor> mono_prepared(transform_state& state, const img::img_descriptor& src,
                                                 const transform_pipe_params& params, tonemapping_result& result)
{
    auto work = mono_adjusted(state, src, params, result);
    if (!work || !needs_sharpness_denoise(params))
        return work;
    const auto sharpened = make_scratch_image(state, work->fourcc, work->width, work->height);
    if (!has_pixels(sharpened) || !apply_sharpness_denoise(state, sharpened, *work, params))
        return std::nullopt;
    return sharpened;
}

// A deeper mono source reduced to "Y800" in scratch; a "Y800" source as it is.
std::optional<img::img_descriptor> as_mono8(transform_state& state, const img::img_descriptor& src)
{
    if (src.fourcc == make_fourcc("Y800"))
        return src;
    const auto mono8 = make_scratch_image(state, make_fourcc("Y800"), src.width, src.height);
    if (!has_pixels(mono8) || !functions::transform_image(state, mono8, src))
        return std::nullopt;
    return mono8;
}

} // namespace

bool transform_MONO8_to_BGRx(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                             const transform_pipe_params& params, tonemapping_result& result)
{
    profile_scope scope{"img_pipe::impl::transform_helper::transform_MONO8_to_BGRx"};
    const auto work = mono_prepared(state, src, params, result);
    return work && functions::transform_image(state, dst, *work);
}

bool transform_MONO8_to_YUV411_planar(transform_state& state, const img::img_descriptor& dst,
                                      const img::img_descriptor& src, const transform_pipe_params& params,
                                      tonemapping_result& result)
{
    profile_scope scope{"img_pipe::impl::transform_helper::transform_MONO8_to_YUV411_planar"};
    const auto work = mono_prepared(state, src, params, result);
    return work && functions::transform_image(state, as_i420_view(dst), *work);
}

bool transform_MONOXX_to_YUV411_planar(transform_state& state, const img::img_descriptor& dst,
                                       const img::img_descriptor& src, const transform_pipe_params& params,
                                       tonemapping_result& result)
{
    profile_scope scope{"img_pipe::impl::transform_helper::transform_MONOXX_to_YUV411_planar"};
    const auto mono8 = as_mono8(state, src);
    return mono8 && transform_MONO8_to_YUV411_planar(state, dst, *mono8, params, result);
}

bool transform_MonoXX_to_BGRA32(transform_state& state, const img::img_descriptor& dst,
                                const img::img_descriptor& src, const transform_pipe_params& params,
                                tonemapping_result& result)
{
    profile_scope scope{"transform_MonoXX_to_BGRA32"};
    const auto mono8 = as_mono8(state, src);
    return mono8 && transform_MONO8_to_BGRx(state, dst, *mono8, params, result);
}

bool transform_MonoXX_to_Mono8or16(transform_state& state, const img::img_descriptor& dst,
                                   const img::img_descriptor& src, const transform_pipe_params& params,
                                   tonemapping_result& result)
{
    profile_scope scope{"transform_MonoXX_to_Mono8or16"};
    // The mono steps may run on dst after it is written: they are asked for first.
    if (!requested_adjustments_available(state, dst, params, mono_chain_step))
        return false;
    const bool sharpen = needs_sharpness_denoise(params);
    const auto target = sharpen ? make_scratch_image(state, dst.fourcc, dst.width, dst.height) : dst;
    if (!has_pixels(target) || !functions::transform_image(state, target, src) ||
        !apply_yXX_mono_inplace_params(state, target, params, result))
        return false;
    return !sharpen || apply_sharpness_denoise(state, dst, target, params);
}

bool transform_Mono8or16_to_Mono8or16(transform_state& state, const img::img_descriptor& dst,
                                      const img::img_descriptor& src, const transform_pipe_params& params,
                                      tonemapping_result& result)
{
    profile_scope scope{"transform_Mono8or16_to_Mono8or16"};
    if (needs_sharpness_denoise(params)) {
        const auto work = mono_adjusted(state, src, params, result);
        return work && apply_sharpness_denoise(state, dst, *work, params);
    }
    // Adjusting a destination the copy did not write would change pixels that are not the source's; the steps are
    // asked for before the copy writes it.
    if (!requested_adjustments_available(state, dst, params, mono_chain_step) || !copy_same_type(dst, src))
        return false;
    return apply_yXX_mono_inplace_params(state, dst, params, result);
}

} // namespace img_pipe::impl::transform_helper
