#pragma once

#include "img_pipe/image_functions.h"
#include "img_pipe/image_samplers.h"
#include "img_pipe/transform_state.h"

#include <pixel_convert/tonemap.h>
#include <pixel_convert/whitebalance_tables.h>

#include <cstdint>

namespace img_pipe {

// What the tone mapping keeps between frames: the smoothers and the curve with its derived table.
using tonemap_state = pixel_convert::tonemap_state;

// The lookup tables and statistics one transform state keeps from frame to frame, each rebuilt only when its
// inputs change. Each table is marked built, with what it was built for; no value a caller may ask for stands
// for "not built".
class lut_context
{
public:
    tonemap_state tonemap;
    auto_alg::cell_samples empia_samples; // the empia fix's working buffer, filled afresh by every frame
    bool gamma_built = false;             // the gamma tables hold the tables of `gamma`
    float gamma = 1.f;
    functions::gamma_table_pair gamma_tables = {};
    pixel_convert::whitebalance_tables whitebalance;
};

// The next automatic tone mapping starts its smoothing afresh.
void reset_tonemap_state(lut_context& context) noexcept;

// The state's context, made on first use.
lut_context& get_or_create_lut_context(transform_state& state);

// The gamma tables for `gamma`, built on the first request and rebuilt only when it differs from the last one.
const functions::gamma_table_pair* get_lut_context(transform_state& state, float gamma);

// The PWL white-balance tables for the gain and white balance, rebuilt only when they change.
const pixel_convert::whitebalance_tables* get_whitebalance_tables(transform_state& state, const float& gain_db,
                                                                  const whitebalance_params& wb);

// entry = pow(i / 255, g) x 255 and pow(i / 65536, g) x 65280 (img::math::pow), truncated and saturated; NaN
// gives 0.
void build_gamma_lut(functions::gamma_table_pair& tables, float g) noexcept;

// Gains clamped to [0, 4] when enabled, else 1; nothing is done when the tables hold those of these settings.
void build_whitebalance_lut(pixel_convert::whitebalance_tables& tables, const float& gain_db,
                            const whitebalance_params& wb) noexcept;

} // namespace img_pipe
