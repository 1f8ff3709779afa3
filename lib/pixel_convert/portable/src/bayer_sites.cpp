/*
 * Finds which Bayer phase a given row of a mosaic starts with, from its format code and row
 * number.
 */
#include "pixel_convert/portable/demosaic_kernels.h"

#include <img/fourcc.h>

namespace pixel_convert::portable {

namespace {

struct fourcc_phase
{
    uint32_t fourcc;
    int phase;
};

constexpr fourcc_phase bayer_phases[] = {
    {img::make_fourcc("BA81"), 0}, {img::make_fourcc("GBRG"), 1}, {img::make_fourcc("GRBG"), 2},
    {img::make_fourcc("RGGB"), 3}, {img::make_fourcc("BG16"), 0}, {img::make_fourcc("GB16"), 1},
    {img::make_fourcc("BA16"), 2}, {img::make_fourcc("RG16"), 3},
};

} // namespace

// Flipping bit 1 swaps 0 with 2 and 1 with 3: row 1 of "BA81" reads like row 0 of "GRBG". An
// unlisted format counts as phase 0.
int bayer_row_phase(uint32_t fourcc, int32_t y) noexcept
{
    int phase = 0;
    for (const auto& row : bayer_phases) {
        if (row.fourcc == fourcc)
            phase = row.phase;
    }
    return (y & 1) != 0 ? phase ^ 2 : phase;
}

} // namespace pixel_convert::portable
