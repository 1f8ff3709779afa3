/*
 * Keeps the gamma and white balance lookup tables of a transform state and rebuilds them when
 * their settings change. The context that holds them is created on first use and shared by both
 * getters. Each table set is stored with the settings that produced it, and a request with equal
 * settings returns the existing tables.
 */
#include "img_pipe/lut_context.h"

#include "img_pipe/profile_scope.h"

#include <img/portable_math.h>
#include <pixel_convert/float_saturate.h>
#include <pixel_convert/pwl_curve.h>

#include <algorithm>

namespace img_pipe {
namespace {

using pixel_convert::saturate_truncate;

// A gain in [0, 4]; a NaN is neutral, so the cached settings always compare equal to a repeated request.
float clamp_gain(float gain) noexcept
{
    return pixel_convert::clamp_parameter(gain, 0.f, img_filter::transform::max_whitebalance_gain, 1.f);
}

bool same_settings(const pixel_convert::whitebalance_tables& tables, float gain_db,
                   const whitebalance_params& wb) noexcept
{
    return tables.built && tables.wb_gain_db == gain_db && tables.wb_cached.enable == wb.enable &&
           std::equal(std::begin(wb.gains), std::end(wb.gains), std::begin(tables.wb_cached.gains));
}

} // namespace

// The delete belongs where lut_context is a complete type, so that its destructor runs.
void lut_context_deleter::operator()(lut_context* context) const noexcept
{
    delete context;
}

lut_context& get_or_create_lut_context(transform_state& state)
{
    if (!state.lut)
        state.lut.reset(new lut_context());
    return *state.lut;
}

// The pointer refers to tables inside the state's context: a later call with another gamma
// rewrites them in place, so finish using them first.
const functions::gamma_table_pair* get_lut_context(transform_state& state, float gamma)
{
    auto& context = get_or_create_lut_context(state);
    if (!context.gamma_built || gamma != context.gamma) {
        profile_scope scope{"img_pipe::transform_state::get_lut_context"};
        build_gamma_lut(context.gamma_tables, gamma);
        context.gamma = gamma;
        context.gamma_built = true;
    }
    return &context.gamma_tables;
}

// As with gamma, a later call with other settings overwrites the tables behind the returned
// pointer.
const pixel_convert::whitebalance_tables* get_whitebalance_tables(transform_state& state, const float& gain_db,
                                                                  const whitebalance_params& wb)
{
    auto& tables = get_or_create_lut_context(state).whitebalance;
    build_whitebalance_lut(tables, gain_db, wb);
    return &tables;
}

// Results are truncated, not rounded: with g = 0.5, 8-bit entry 64 is 127.75 and becomes 127. The
// 16-bit curve scales by 65280, or 255 * 256, so for a positive g it stays below 65535.
void build_gamma_lut(functions::gamma_table_pair& tables, float g) noexcept
{
    for (int i = 0; i < 256; ++i)
        tables.table8[i] = saturate_truncate<uint8_t>(img::math::pow(static_cast<float>(i) / 255.f, g) * 255.f, 255.f);
    for (int i = 0; i < 65536; ++i)
        tables.table16[i] =
            saturate_truncate<uint16_t>(img::math::pow(static_cast<float>(i) / 65536.f, g) * 65280.f, 65535.f);
}

void build_whitebalance_lut(pixel_convert::whitebalance_tables& tables, const float& gain_db,
                            const whitebalance_params& wb) noexcept
{
    // When disabled, the gains keep their defaults whatever the caller passed, so differing unused
    // gains do not force a rebuild. gain_db still applies.
    whitebalance_params wanted{.enable = wb.enable};
    if (wb.enable) {
        for (int k = 0; k < 4; ++k)
            wanted.gains[k] = clamp_gain(wb.gains[k]);
    }
    if (same_settings(tables, gain_db, wanted))
        return;
    const float f = img::math::pow(10.f, gain_db / 20.f);
    for (int i = 0; i < pixel_convert::pwl_code_count; ++i) {
        const float linear = pixel_convert::pwl_decompand_to_float(i);
        // A linear value of 0.1 with gain 2 at 6 dB (f about 1.995) gives 101.76; adding 0.5
        // before truncation rounds it to 102.
        for (int k = 0; k < 4; ++k)
            tables.wb_lut[k][i] = saturate_truncate<uint8_t>(wanted.gains[k] * linear * f * 255.f + 0.5f, 255.f);
    }
    // Stores the clamped gains, since the next request is clamped before it is compared.
    tables.wb_cached = wanted;
    tables.wb_gain_db = gain_db;
    tables.built = true;
}

// Clears just the flag; the other tone mapping fields keep their old values.
void reset_tonemap_state(lut_context& context) noexcept
{
    context.tonemap.initialized = false;
}

} // namespace img_pipe
