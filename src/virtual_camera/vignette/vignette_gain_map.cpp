/*
 * Computes a radial gain profile and wraps it in a correction context. Each pixel's distance from
 * the centre is scaled to the half diagonal, mapped to a ramp between the two offsets and turned
 * into a gain of at least 1.
 */
#include "virtual_camera/vignette/vignette_gain_map.h"

#include <img/portable_math.h>

#include <algorithm>
#include <cmath>

namespace img_filter::filter::ffc {
namespace {

// The lower bound on power keeps the exponent positive, so t = 0 gives a gain of 1 inside the
// inner offset.
vignette_parameters clamped(const vignette_parameters& p) noexcept
{
    // std::clamp keeps a NaN; a NaN parameter takes the lower bound instead.
    const auto limit = [](float value, float low, float high) {
        return std::isnan(value) ? low : std::clamp(value, low, high);
    };
    return {limit(p.amount, 0.0f, 1.0f), limit(p.power, 0.1f, 1.95f), limit(p.inner_offset, 0.0f, 0.9f),
            limit(p.outer_offset, 0.0f, 0.9f)};
}

} // namespace

void vignetting_gain_map(const vignette_parameters& parameters, const img::img_descriptor& gain) noexcept
{
    if (gain.height <= 0 || gain.planes[0].data == nullptr)
        return;
    const auto p = clamped(parameters);
    const float cx = static_cast<float>(gain.width - 1) * 0.5f;
    const float cy = static_cast<float>(gain.height - 1) * 0.5f;
    // For 641 x 481 pixels cx is 320, cy 240 and the half diagonal 400, so a corner has r = 1. A
    // single pixel gives 0, which the next line keeps out of the division.
    const float half_diagonal = std::sqrt(cx * cx + cy * cy);
    const float scale = half_diagonal > 0.0f ? 1.0f / half_diagonal : 0.0f;
    // Keeps the ramp above zero when the offsets meet or cross: inner 0.5 with outer 0.3 leaves a
    // width of about 0.0001, in effect a hard edge.
    const float ramp = std::max(p.inner_offset + 0.0001f, p.outer_offset) - p.inner_offset;
    const float ramp_reciprocal = 1.0f / ramp;

    for (int32_t y = 0; y < gain.height; ++y)
    {
        float* row = float_row(gain, y);
        const float dy = static_cast<float>(y) - cy;
        for (int32_t x = 0; x < gain.width; ++x)
        {
            const float dx = static_cast<float>(x) - cx;
            const float r = std::sqrt(dx * dx + dy * dy) * scale;
            const float t = std::clamp((r - p.inner_offset) * ramp_reciprocal, 0.0f, 1.0f);
            // With amount 1 and t 1 the divisor is 0 and the gain infinite; doubled_gain turns
            // that into 0, so those pixels become black.
            row[x] = 1.0f / (1.0f - p.amount * img::math::pow(t, p.power));
        }
    }
}

ffc_context_ptr make_vignette_ffc_context(const vignette_parameters& parameters, int32_t width, int32_t height)
{
    auto gain = make_float_plane(width, height);
    vignetting_gain_map(parameters, gain.image);
    return std::make_shared<const ffc_context>(std::move(gain), float_plane{});
}

} // namespace img_filter::filter::ffc
