#include "pixel_convert/neon/neon_adjustments.h"
#include "pixel_convert/neon/neon_intrinsics.h"

#include <pixel_convert/portable/adjustment_slots.h>

#include <cstddef>

// In-place 2x2 smoothing of 8-bit mono images on NEON. Rows top to bottom, each against the row below it (still
// unchanged); the vertical rounded averages of 16 columns at a time, then the rounded average of two neighbouring
// ones. The columns past the vector part take the exact mean of the four samples.
namespace pixel_convert::neon {
namespace {

constexpr int32_t neon_min_width = 32;

void smooth_row(uint8_t* r, const uint8_t* s, int32_t width) noexcept
{
    // k blocks of 16 columns, then 8 more from the last vertical averages; k = ceil((width - 32) / 16).
    const int32_t k = (width - 32 + 15) / 16;
    uint8x16_t vertical = vrhaddq_u8(vld1q_u8(r), vld1q_u8(s));
    for (int32_t block = 0; block < k; ++block) {
        const int32_t x = 16 * block;
        // Read the next 16 columns before this block overwrites the row.
        const uint8x16_t next = vrhaddq_u8(vld1q_u8(r + x + 16), vld1q_u8(s + x + 16));
        vst1q_u8(r + x, vrhaddq_u8(vertical, vextq_u8(vertical, next, 1)));
        vertical = next;
    }
    const int32_t x = 16 * k;
    vst1_u8(r + x, vget_low_u8(vrhaddq_u8(vertical, vextq_u8(vertical, vertical, 1))));
    for (int32_t c = x + 8; c < width - 1; ++c)
        r[c] = static_cast<uint8_t>((r[c] + s[c] + r[c + 1] + s[c + 1] + 2) >> 2);
}

} // namespace

void neon_smooth_2x2_y8(img::img_descriptor image, const adjustment_params&)
{
    if (image.width < neon_min_width) {
        portable::smooth_2x2_y8(image);
        return;
    }
    const img::img_plane& plane = image.planes[0];
    for (int32_t y = 0; y + 1 < image.height; ++y) {
        uint8_t* row = plane.data + static_cast<ptrdiff_t>(y) * plane.pitch;
        smooth_row(row, row + plane.pitch, image.width);
    }
}

} // namespace pixel_convert::neon
