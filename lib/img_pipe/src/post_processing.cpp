/*
 * Applies white balance, tone mapping, brightness, contrast and gamma to an image in place,
 * turning the caller's parameters into the values that the backends behind `functions` take. White
 * balance, tone mapping and the mono chain come in two halves: a check that asks through `serves`
 * whether a backend exists, and the step that does the work. Both halves pick planes, formats and
 * neutral values with the same helpers and must go on agreeing. `apply_adjustment_steps` finishes
 * the checks before the first step touches a pixel. Scratch memory and lookup tables come from the
 * shared `transform_state`, and a step with nothing to do reports success.
 */
#include "img_pipe/post_processing.h"

#include "img_pipe/image_functions.h"
#include "img_pipe/image_samplers.h"
#include "img_pipe/lut_context.h"
#include "img_pipe/profile_scope.h"

#include <img/fourcc.h>
#include <img/image_copy.h>
#include <pixel_convert/adjustment_scratch.h>
#include <pixel_convert/float_saturate.h>
#include <pixel_convert/portable/adjustment_slots.h>
#include <pixel_convert/portable/plane_view.h>
#include <pixel_convert/tonemap.h>

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace img_pipe::impl::transform_helper {
namespace {

using img::make_fourcc;
using pixel_convert::clamp_parameter;

bool is_any_of(uint32_t fourcc, std::initializer_list<uint32_t> fourccs) noexcept
{
    return std::find(fourccs.begin(), fourccs.end(), fourcc) != fourccs.end();
}

// Formats outside this list are passed over as a success by both the availability check and the
// white balance step, so a format added here starts to need a backend in both.
bool is_white_balanced_bayer(uint32_t fourcc) noexcept
{
    return is_any_of(fourcc, {make_fourcc("BA81"), make_fourcc("GBRG"), make_fourcc("GRBG"), make_fourcc("RGGB"),
                              make_fourcc("BG16"), make_fourcc("GB16"), make_fourcc("BA16"), make_fourcc("RG16"),
                              make_fourcc("BGf0"), make_fourcc("GBf0"), make_fourcc("BAf0"), make_fourcc("RGf0")});
}

// The six factors a manual tone mapping asks for; none when exactly one of exponent and scale is 0. Neither exposure
// nor intensity reaches the curve as an infinity, which would make it NaN: exposure is held where its gain is still
// a float (+infinity needs no hold, its gain is 0), intensity at the parameter limit.
std::optional<pixel_convert::tonemapping_factors> manual_tonemap_factors(const tonemapping_params& t) noexcept
{
    const tonemapping_params defaults;
    pixel_convert::tonemapping_factors f{clamp_parameter(t.exposure, pixel_convert::lowest_tonemap_exposure,
                                                         std::numeric_limits<float>::infinity(), defaults.exposure),
                                         pixel_convert::held_parameter(t.intensity, defaults.intensity),
                                         clamp_parameter(t.anchor, 0.f, 1.f, 0.f),
                                         clamp_parameter(t.exponent, 0.f, 1000.f, 0.f),
                                         clamp_parameter(t.scale, 0.f, 1000.f, 0.f),
                                         t.offset};
    // Both at 0 stands for "not set": the three curve values are replaced together, and an anchor
    // the caller gave is dropped with them. Exposure, intensity and offset stay as given.
    if (f.exponent == 0.f && f.scale == 0.f) {
        f.anchor = 0.4f;
        f.exponent = 0.5f;
        f.scale = 1.f;
    }
    // The both-zero case was filled in above, so this catches only a lone zero: exponent 0 with
    // scale 2 gives no factors, and tone mapping then leaves the image alone.
    if (f.exponent == 0.f || f.scale == 0.f)
        return std::nullopt;
    return f;
}

// The automatic factors, recorded in `result`; none unless both exponent and scale came out non-zero.
std::optional<pixel_convert::tonemapping_factors> automatic_tonemap_factors(transform_state& state,
                                                                            const img::img_descriptor& image,
                                                                            const tonemapping_params& t,
                                                                            tonemapping_result& result)
{
    profile_scope scope{"apply_tonemapping calc_tonemapping_factors"};
    const auto f =
        pixel_convert::calc_tonemapping_factors(image, get_or_create_lut_context(state).tonemap, t.exposure, t.intensity);
    // Written before the zero test below, so the caller sees the computed factors even when they
    // are not applied. Exposure and intensity are handed back as they were requested.
    result = tonemapping_params{t.enable, t.auto_factors, t.exposure, t.intensity, f.anchor, f.exponent, f.scale,
                                f.offset};
    if (f.exponent == 0.f || f.scale == 0.f)
        return std::nullopt;
    return f;
}

using functions::adjustment;
using functions::serves;

// An adjustment is asked of the backends only when its parameters would change pixels: enabled white balance with
// a gain other than 1, brightness or contrast other than 0 as used, tone mapping that will have factors (automatic
// factors come from the image, so an automatic one always asks).
bool changes_gains(const whitebalance_params& wb) noexcept
{
    return wb.enable && std::any_of(std::begin(wb.gains), std::end(wb.gains), [](float g) { return g != 1.f; });
}

// Negative brightness counts as 0 and the top is just under 1: -10 gives 0, 64 gives 0.25, and 300
// is held at 255 and gives about 0.996.
float used_brightness(const transform_pipe_params& params) noexcept
{
    return static_cast<float>(std::clamp(params.brightness, 0, 255)) / 256.f;
}

// Contrast may go below 0, but only to a quarter: -100 is held at -64 and gives -0.25, while 128
// gives 0.5. The checks and the step both use this value, so they agree on what is neutral.
float used_contrast(const transform_pipe_params& params) noexcept
{
    return static_cast<float>(std::clamp(params.contrast, -64, 255)) / 256.f;
}

// Automatic mapping is tested first because its factors are not known until the image has been
// measured; manual factors can be worked out here, and a lone zero among exponent and scale means
// there is nothing to ask for.
bool asks_tonemapping(const tonemapping_params& t) noexcept
{
    return t.enable && (t.auto_factors || manual_tonemap_factors(t).has_value());
}

// What tone mapping maps: the luma plane of planar YUV, otherwise the image itself.
img::img_descriptor tonemapped_plane(const img::img_descriptor& image) noexcept
{
    // Only plane 0 is mapped, under a grey format of its own, so the chroma planes keep their
    // values. The formats returned here are in neither list, so passing a result through this
    // function again gives the same plane.
    if (is_any_of(image.fourcc, {make_fourcc("I420"), make_fourcc("YV12"), make_fourcc("SGB6"), make_fourcc("YU8p")}))
        return plane_view(image, 0, make_fourcc("Y800"));
    if (image.fourcc == make_fourcc("YUGp"))
        return plane_view(image, 0, make_fourcc("Y16 "));
    return image;
}

// The empia fix balances a mono image seen as a mosaic; none for other formats.
std::optional<img::img_descriptor> empia_mosaic(img::img_descriptor image) noexcept
{
    // The descriptor is a by-value copy, so the new format stays out of the caller's image while
    // both still point at the same pixels. Balancing the mosaic therefore changes the mono image
    // itself.
    if (image.fourcc == make_fourcc("Y800"))
        image.fourcc = make_fourcc("RGGB");
    else if (image.fourcc == make_fourcc("Y16 "))
        image.fourcc = make_fourcc("RG16");
    else
        return std::nullopt;
    return image;
}

// Whether each step has a backend for every adjustment it would ask of the backends for the image.
bool whitebalance_available(const transform_state& state, const img::img_descriptor& image,
                            const whitebalance_params& wb) noexcept
{
    // Disabled white balance, gains that are all 1 and formats that are not balanced need no
    // backend, so `serves` is asked only when pixels would really change.
    return !changes_gains(wb) || !is_white_balanced_bayer(image.fourcc) ||
           serves(state, adjustment::whitebalance, image);
}

bool tonemapping_available(const transform_state& state, const img::img_descriptor& image,
                           const transform_pipe_params& params) noexcept
{
    return !asks_tonemapping(params.tonemapping) || serves(state, adjustment::tonemapping, tonemapped_plane(image));
}

bool brightness_contrast_available(const transform_state& state, const img::img_descriptor& image,
                                   const transform_pipe_params& params) noexcept
{
    return (used_brightness(params) == 0.f && used_contrast(params) == 0.f) ||
           serves(state, adjustment::brightness_contrast, image);
}

// Smoothing is the first step of "Y800" only ("Y16 " has none); the empia fix and the pixel fix always ask.
bool first_mono_step_available(const transform_state& state, const img::img_descriptor& image,
                               const transform_pipe_params& params) noexcept
{
    // The order of these tests is the order of the branches in `apply_yXX_mono_inplace_params`,
    // where only the first option set is run. With smoothing set, the empia fix and the pixel fix
    // are ignored, even for "Y16 " where smoothing does nothing. Changing the order in one place
    // only would check a different step from the one that runs.
    if (params.smooth_2x2)
        return image.fourcc != make_fourcc("Y800") || serves(state, adjustment::smooth_2x2_y8, image);
    if (params.empia_fix) {
        const auto mosaic = empia_mosaic(image);
        return !mosaic || serves(state, adjustment::whitebalance, *mosaic);
    }
    return !params.pixelfix || serves(state, adjustment::k418_pixelfix, image);
}

bool has_step(uint32_t steps, adjustment_step step) noexcept
{
    return (steps & step) != 0;
}

// Covers the first step, tone mapping, and brightness with contrast. Gamma is not asked about
// here; it goes through a lookup table after the others.
bool mono_chain_available(const transform_state& state, const img::img_descriptor& image,
                          const transform_pipe_params& params) noexcept
{
    return first_mono_step_available(state, image, params) && tonemapping_available(state, image, params) &&
           brightness_contrast_available(state, image, params);
}

} // namespace

// Looks at the raw parameters, not the clamped ones: a brightness of -5 counts as needed here
// although `used_brightness` turns it into 0.
bool needs_brightness_contrast_gamma(const transform_pipe_params& params) noexcept
{
    return params.brightness != 0 || params.gamma != 1.f || params.contrast != 0;
}

// Saturation, hue, the colour matrix, sharpness and denoise play no part in the mono chain, so
// setting them alone does not make this true.
bool needs_mono_processing(const transform_pipe_params& params) noexcept
{
    return params.smooth_2x2 || params.empia_fix || params.pixelfix || params.tonemapping.enable ||
           needs_brightness_contrast_gamma(params);
}

bool needs_color_processing(const transform_pipe_params& params) noexcept
{
    return params.brightness != 0 || params.contrast != 0 || params.saturation != 1.f || params.hue != 0.f ||
           params.use_color_matrix || params.gamma != 1.f || needs_sharpness_denoise(params);
}

bool needs_sharpness_denoise(const transform_pipe_params& params) noexcept
{
    return params.sharpness != 0 || params.denoise != 0;
}

whitebalance_params whitebalance_from_params(const transform_pipe_params& params) noexcept
{
    return make_whitebalance_params(params);
}

// Gives exactly `n` bytes from the state's scratch, or an empty span when `n` is not positive or
// the scratch has no piece to give. An empty span has a null `data()` and size 0, so callers
// either test `empty()` or pass both values on to the backend.
std::span<uint8_t> take_scratch(transform_state& state, int64_t n) noexcept
{
    if (n <= 0)
        return {};
    const auto piece = state.scratch.take(n);
    if (piece.pointer == nullptr)
        return {};
    return {piece.pointer, static_cast<size_t>(n)};
}

// Plane 0 stands for the whole image. This is how callers tell a usable image from the empty
// descriptor that a failed scratch request returns.
bool has_pixels(const img::img_descriptor& image) noexcept
{
    return image.planes[0].data != nullptr;
}

// The type works out the byte size for the format and dimensions, and the planes are then laid
// over one scratch block. Without a block the result is an empty descriptor, so test it with
// `has_pixels` before writing. The pixels are not filled in here.
img::img_descriptor make_scratch_image(transform_state& state, uint32_t fourcc, int32_t width,
                                       int32_t height) noexcept
{
    const img::img_type type{fourcc, width, height};
    const auto block = take_scratch(state, type.size);
    if (block.empty())
        return {};
    return img::allocate_image(type, block.data());
}

// An image without the keep flag is returned as it is, so writes reach the caller's pixels. With
// the flag the result is a scratch copy, and the original stays unchanged. If no scratch is left,
// the copy fails and the result has no pixels, which the caller must check.
img::img_descriptor writable_image(transform_state& state, const img::img_descriptor& image) noexcept
{
    if ((image.flags & keep_pixels_flag) == 0)
        return image;
    const auto copy = make_scratch_image(state, image.fourcc, image.width, image.height);
    copy_same_type(copy, image);
    return copy;
}

// Copies nothing and returns false unless both images have pixels and agree in format and
// dimensions; it never converts.
bool copy_same_type(const img::img_descriptor& dst, const img::img_descriptor& src) noexcept
{
    if (!has_pixels(dst) || !has_pixels(src) ||
        !img::same_format_and_dimensions(img::img_type_of(dst), img::img_type_of(src)))
        return false;
    img::copy_image_if_same_format(dst, src);
    return true;
}

// The view shares the image's memory, so writing to it changes the image. The format is replaced
// only when the plane exists, which leaves a failed view recognisable by `has_pixels`.
img::img_descriptor plane_view(const img::img_descriptor& image, int32_t plane, uint32_t fourcc) noexcept
{
    auto view = pixel_convert::get_plane_as_image(image, plane);
    if (view.planes[0].data != nullptr)
        view.fourcc = fourcc;
    return view;
}

// A step whose bit is not set passes without being looked at. No pixels are read or changed, so
// this can be called before deciding whether to work on an image at all.
bool requested_adjustments_available(const transform_state& state, const img::img_descriptor& image,
                                     const transform_pipe_params& params, uint32_t steps) noexcept
{
    return (!has_step(steps, white_balance_step) ||
            whitebalance_available(state, image, whitebalance_from_params(params))) &&
           (!has_step(steps, tone_mapping_step) || tonemapping_available(state, image, params)) &&
           (!has_step(steps, mono_chain_step) || mono_chain_available(state, image, params));
}

// Runs white balance, then tone mapping, then the mono chain, and stops at the first failure. The
// mono chain contains tone mapping too, so setting both bits maps the image twice when tone
// mapping is enabled.
bool apply_adjustment_steps(transform_state& state, const img::img_descriptor& image,
                            const transform_pipe_params& params, uint32_t steps, tonemapping_result& result)
{
    // Asked for all at once: a later step that cannot run must not find the image changed by an earlier one.
    return requested_adjustments_available(state, image, params, steps) &&
           (!has_step(steps, white_balance_step) || apply_whitebalance_from_params(state, image, params)) &&
           (!has_step(steps, tone_mapping_step) || apply_tonemapping(state, image, params, result)) &&
           (!has_step(steps, mono_chain_step) || apply_yXX_mono_inplace_params(state, image, params, result));
}

bool apply_yXX_mono_inplace_params(transform_state& state, const img::img_descriptor& image,
                                   const transform_pipe_params& params, tonemapping_result& result)
{
    profile_scope scope{"img_pipe::impl::transform_helper::apply_yXX_mono_inplace_params"};
    // Every step is asked for first: one that cannot run stops the chain before any other changes the image.
    if (!mono_chain_available(state, image, params))
        return false;
    // Stays true when no first step is chosen, and also when smoothing is asked for on a format
    // other than "Y800", so the chain goes on to tone mapping.
    bool ran = true;
    if (params.smooth_2x2) {
        if (image.fourcc == make_fourcc("Y800"))
            ran = functions::apply_2x2_smooth_y8(state, image);
    } else if (params.empia_fix) {
        ran = apply_empia_fix(state, image);
    } else if (params.pixelfix) {
        // The size depends on the image's type. If no scratch can be had, the backend receives a
        // null pointer and size 0, and its answer decides whether the chain goes on.
        const auto scratch = take_scratch(state, pixel_convert::pixelfix_scratch_size(img::img_type_of(image)));
        ran = functions::apply_k418_pixelfix(state, image, scratch.data(), scratch.size());
    }
    return ran && apply_tonemapping(state, image, params, result) &&
           apply_brightness_contrast_gamma(state, image, params);
}

// Reads the mono image as RGGB cells, measures a mean per channel and applies the resulting gains
// through the Bayer white balance. Formats other than "Y800" and "Y16 " have no mosaic and succeed
// untouched. The backend is asked for before sampling, so a refusal costs no measurement.
bool apply_empia_fix(transform_state& state, const img::img_descriptor& image)
{
    profile_scope scope{"apply_empia_fix"};
    const auto mosaic = empia_mosaic(image);
    if (!mosaic)
        return true;
    if (!serves(state, adjustment::whitebalance, *mosaic))
        return false;
    // Means that give no gains (too few cells, or a channel at 0) leave nothing to level.
    const auto gains = auto_alg::sample_rggb_means(image, get_or_create_lut_context(state).empia_samples);
    if (gains.enable)
        functions::apply_whitebalance(state, *mosaic, gains);
    return true;
}

bool apply_brightness_contrast_gamma(transform_state& state, const img::img_descriptor& image,
                                     const transform_pipe_params& params)
{
    // Neutral values ask for nothing: that no backend ran them is no failure.
    const float brightness = used_brightness(params);
    const float contrast = used_contrast(params);
    // The backend is called even for neutral values, and its refusal counts only if brightness or
    // contrast would have changed something. On a real refusal the function returns before gamma,
    // so the table is not applied to an unadjusted image.
    if (!functions::apply_brightness_contrast_params(state, image, brightness, contrast) &&
        (brightness != 0.f || contrast != 0.f))
        return false;
    // Gamma comes last and works on the values that brightness and contrast have produced;
    // swapping the two would give a different picture. Exactly 1 skips the table.
    if (params.gamma != 1.f)
        functions::apply_lut(state, image, get_lut_context(state, params.gamma));
    return true;
}

bool apply_img_yuvp_params(transform_state& state, const img::img_descriptor& image,
                           const transform_pipe_params& params)
{
    profile_scope scope{"img_pipe::impl::transform_helper::apply_img_yuvp_params"};
    if (image.fourcc != make_fourcc("YU8p") && image.fourcc != make_fourcc("YUGp"))
        return true;
    const float saturation = clamp_parameter(params.saturation, 0.f, 4.f, 1.f);
    const float hue = clamp_parameter(params.hue, -1.f, 1.f, 0.f);
    // A refusal is accepted when the clamped values are neutral, saturation 1 and hue 0. A
    // saturation of 6 is held at 4, so there a refusal is a failure.
    return functions::apply_saturation_hue_params(state, image, saturation, hue) || (saturation == 1.f && hue == 0.f);
}

bool apply_sharpness_denoise(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                             const transform_pipe_params& params)
{
    profile_scope scope{"img_pipe::impl::transform_helper::apply_sharpness_denoise"};
    return functions::transform_sharpness_denoise(state, dst, src, params.sharpness, params.denoise);
}

// Replaces `result` only on the automatic path; manual mapping and a disabled one leave it as it
// was. Having no factors is a success that leaves the pixels alone.
bool apply_tonemapping(transform_state& state, const img::img_descriptor& image, const transform_pipe_params& params,
                       tonemapping_result& result)
{
    if (!params.tonemapping.enable)
        return true;
    const auto plane = tonemapped_plane(image);
    profile_scope scope{"img_pipe::impl::transform_helper::apply_tonemapping"};
    // Asked for before the automatic factors are computed: a refused step leaves `result` as it was.
    if (!tonemapping_available(state, plane, params))
        return false;
    const auto& t = params.tonemapping;
    const auto factors =
        t.auto_factors ? automatic_tonemap_factors(state, plane, t, result) : manual_tonemap_factors(t);
    if (!factors)
        return true;
    // Sized for the plane that is mapped, not the whole image, and taken only once there are
    // factors to apply.
    const auto scratch = take_scratch(state, pixel_convert::tonemap_line_buffer_size(plane));
    return functions::apply_tonemapping(state, plane, *factors, scratch.data(), scratch.size());
}

bool apply_whitebalance_from_params(transform_state& state, const img::img_descriptor& image,
                                    const transform_pipe_params& params)
{
    return apply_whitebalance_if_enabled(state, image, whitebalance_from_params(params));
}

bool apply_whitebalance_if_enabled(transform_state& state, const img::img_descriptor& image,
                                   const whitebalance_params& wb)
{
    if (!wb.enable || !is_white_balanced_bayer(image.fourcc))
        return true;
    // A backend's refusal is a failure only if some gain differs from 1, the same rule that
    // `whitebalance_available` uses.
    return functions::apply_whitebalance(state, image, wb) || !changes_gains(wb);
}

// The filter is chosen from the formats and dimensions of both images together; a pair that no
// filter serves returns false with `dst` unwritten.
bool apply_bayer_green_filter(transform_state&, const img::img_descriptor& dst, const img::img_descriptor& src)
{
    const auto filter = pixel_convert::portable::choose_bayer_green_filter(img::img_type_of(dst), img::img_type_of(src));
    if (filter == nullptr)
        return false;
    filter(dst, src);
    return true;
}

} // namespace img_pipe::impl::transform_helper
