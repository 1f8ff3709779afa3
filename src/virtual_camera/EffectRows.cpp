/*
 * Row kernels for three-byte pixels: a table lookup per byte, a mirror, and a gather that combines
 * cropping, subsampling and mirroring in one pass.
 */
#include "virtual_camera/EffectRows.h"
#include <img/byte_table_row.h>
#include <img/row_levels.h>

#include <algorithm>
#include <cstring>

namespace VirtualCamera::effects {
namespace {

constexpr int bytes_per_pixel = 3;

[[gnu::always_inline]] inline void mirror_row_body(const uint8_t* __restrict in, uint8_t* __restrict out,
                                                   int32_t width) noexcept
{
    for (int32_t x = 0; x < width; ++x) {
        // Widened before the multiplication so that the byte offset is not computed in 32 bits.
        // With width 4, output pixel 0 reads from byte 9.
        const uint8_t* from = in + static_cast<std::ptrdiff_t>(width - 1 - x) * bytes_per_pixel;
        uint8_t* to = out + static_cast<std::ptrdiff_t>(x) * bytes_per_pixel;
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
    }
}

} // namespace

void lut_row(const uint8_t* in, uint8_t* out, std::size_t count, const channel_lut& lut) noexcept
{
    img::byte_table_row(in, out, count, lut);
}

void mirror_row(const uint8_t* __restrict in, uint8_t* __restrict out, int32_t width) noexcept
{
    img::leveled_row<&mirror_row_body>(in, out, width);
}

void gather_pixels(const uint8_t* in, uint8_t* out, const gather_row& row) noexcept
{
    for (int32_t i = 0; i < row.width; ++i) {
        const int32_t position = row.first + i;
        // Mirroring applies to the whole subsampled row, before the crop: with full_width 10 and
        // first 2, output pixel 0 takes x = 7. first + width must not exceed full_width, or x
        // turns negative.
        const int32_t x = row.mirrored ? row.full_width - 1 - position : position;
        uint8_t* to = out + static_cast<std::ptrdiff_t>(i) * bytes_per_pixel;
        if (x < row.kept) {
            std::memcpy(to, in + static_cast<std::ptrdiff_t>(x) * row.step * bytes_per_pixel, bytes_per_pixel);
        } else {
            std::memset(to, 0, bytes_per_pixel);
        }
    }
}

} // namespace VirtualCamera::effects
