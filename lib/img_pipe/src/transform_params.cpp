/*
 * Prepares the caller's parameters for the kernels: bounded white balance gains, and a copy of the
 * settings in which NaN no longer appears in the listed fields.
 */
#include "img_pipe/transform_params.h"

#include <pixel_convert/float_saturate.h>

#include <cmath>

namespace img_pipe {

whitebalance_params make_whitebalance_params(const transform_pipe_params& params) noexcept
{
    whitebalance_params wb;
    // When disabled, the defaults go back and the caller's gains are not read.
    if (!params.wb_enable)
        return wb;
    wb.enable = true;
    constexpr float max_gain = img_filter::transform::max_whitebalance_gain;
    for (int i = 0; i < 4; ++i)
        wb.gains[i] = pixel_convert::clamp_parameter(params.wb_gains[i], 0.f, max_gain, 1.f);
    return wb;
}

transform_pipe_params with_nan_as_neutral(const transform_pipe_params& params) noexcept
{
    // NaN fails every comparison, so ordinary range checks can let it through. Infinities are left
    // as they are.
    const auto neutral_if_nan = [](float& value, float neutral) {
        if (std::isnan(value))
            value = neutral;
    };
    transform_pipe_params p = params;
    for (float& gain : p.wb_gains)
        neutral_if_nan(gain, 1.f);
    neutral_if_nan(p.saturation, 1.f);
    neutral_if_nan(p.hue, 0.f);
    neutral_if_nan(p.gamma, 1.f);
    // Neutral tone values come from a default-constructed struct, so they follow its defaults.
    const tonemapping_params tone_defaults;
    neutral_if_nan(p.tonemapping.exposure, tone_defaults.exposure);
    neutral_if_nan(p.tonemapping.intensity, tone_defaults.intensity);
    neutral_if_nan(p.tonemapping.offset, tone_defaults.offset);
    return p;
}

} // namespace img_pipe
