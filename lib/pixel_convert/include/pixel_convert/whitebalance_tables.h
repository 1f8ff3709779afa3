#pragma once

#include "pixel_convert/pwl_curve.h"
#include "pixel_convert/transform_params.h"

#include <cstdint>

namespace pixel_convert {

// The white-balance tables of the PWL path: one byte per 12-bit code for each site, in the order red, green of
// red rows, blue, green of blue rows, behind the settings they were built for.
struct whitebalance_tables
{
    bool built = false; // the tables hold those of the settings below
    whitebalance_params wb_cached;
    float wb_gain_db = 0.f;
    uint8_t wb_lut[4][pwl_code_count] = {};
};

} // namespace pixel_convert
