/*
 * Turns PWL-coded images into a float image or, through a scratch RGGB mosaic, into what the 8-bit
 * Bayer helper produces. The mosaic is filled directly, with gain and white balance tables, or by
 * way of a float image when tone mapping is on. Temporaries come from the state's scratch, and a
 * step that fails ends the conversion with false.
 */
#include "img_pipe/pwl_transform_kernels.h"

#include "img_pipe/bayer_transform_kernels.h"
#include "img_pipe/image_functions.h"
#include "img_pipe/lut_context.h"
#include "img_pipe/post_processing.h"
#include "img_pipe/profile_scope.h"

#include <img/fourcc.h>
#include <pixel_convert/float_saturate.h>

#include <algorithm>

namespace img_pipe::impl::transform_helper {
namespace {

// Neutral conversion parameters that carry the white balance.
transform_params carrying(const whitebalance_params& wb) noexcept
{
    transform_params p;
    p.wb_enable = wb.enable;
    std::copy(std::begin(wb.gains), std::end(wb.gains), std::begin(p.wb_gains));
    return p;
}

// The 8-bit mosaic through the float one and the tone mapping; the gain in dB does not apply on this road.
bool decompand_with_tonemapping(transform_state& state, const img::img_descriptor& mosaic,
                                const img::img_descriptor& src, const transform_params& p,
                                const transform_pipe_params& params, tonemapping_result& result)
{
    // This float image is taken while the caller's mosaic is still in use, so the reserved scratch
    // has to hold both at once.
    const auto linear = make_scratch_image(state, img::make_fourcc("RGf0"), src.width, src.height);
    // The order matters: linear is filled, then tone-mapped, then reduced to 8 bits, and a failing
    // step keeps the later ones from reading unfinished pixels.
    return has_pixels(linear) && functions::transform_image(state, linear, src, p) &&
           apply_tonemapping(state, linear, params, result) &&
           functions::transform_pwl_fccfloat_to_fcc8(state, mosaic, linear, 0.f);
}

} // namespace

bool transform_pwl_to_float_image(transform_state& state, const img::img_descriptor& dst,
                                  const img::img_descriptor& src, const transform_pipe_params& params,
                                  tonemapping_result&)
{
    profile_scope scope{"transform_pwl_to_float_image"};
    return functions::transform_image(state, dst, src, carrying(whitebalance_from_params(params)));
}

bool transform_pwl_bayer_to_x(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                              const transform_pipe_params& params, tonemapping_result& result)
{
    profile_scope scope{"transform_pwl_bayer_to_x"};
    const auto wb = whitebalance_from_params(params);
    const auto mosaic = make_scratch_image(state, img::make_fourcc("RGGB"), src.width, src.height);
    // Scratch that has run out shows up as an image without pixels, not as an exception.
    if (!has_pixels(mosaic))
        return false;
    auto p = carrying(wb);
    if (params.tonemapping.enable) {
        if (!decompand_with_tonemapping(state, mosaic, src, p, params, result))
            return false;
    } else {
        // The gain is held to 0 to 120 dB before the tables are fetched, so a request for 150
        // gives the tables for 120.
        const float gain_db = pixel_convert::clamp_parameter(params.pwl_gain_db, 0.f, 120.f, 0.f);
        p.wb_tables = get_whitebalance_tables(state, gain_db, wb);
        if (!functions::transform_image(state, mosaic, src, p))
            return false;
    }
    // Both branches leave the same kind of mosaic, so one call finishes either of them.
    return transform_bayer8_to_bgr_helper(state, dst, mosaic, params, result, true, true);
}

} // namespace img_pipe::impl::transform_helper
