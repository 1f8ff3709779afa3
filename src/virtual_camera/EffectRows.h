#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Whole-row kernels of the sensor effects on BGR24 rows (3 bytes per pixel). `in` and `out` may be the same row
// where a function says so; otherwise they must not overlap.
namespace VirtualCamera::effects {

using channel_lut = std::array<uint8_t, 256>;

// out[i] = lut[in[i]] for `count` bytes; in place allowed.
void lut_row(const uint8_t* in, uint8_t* out, std::size_t count, const channel_lut& lut) noexcept;

// Pixel i of out takes pixel width - 1 - i of in.
void mirror_row(const uint8_t* __restrict in, uint8_t* __restrict out, int32_t width) noexcept;

// One row of the subsampled (and possibly mirrored) image: pixel i of out shows pixel `first + i` of a row that
// keeps every `step`-th source pixel for the first `kept` pixels and is black after them; `mirrored` reads that
// row from its end (`full_width` pixels long).
struct gather_row
{
    int32_t first = 0;
    int32_t width = 0;      // pixels written
    int32_t full_width = 0; // pixels of the whole subsampled row
    int32_t kept = 0;
    int32_t step = 1;
    bool mirrored = false;
};
void gather_pixels(const uint8_t* in, uint8_t* out, const gather_row& row) noexcept;

} // namespace VirtualCamera::effects
