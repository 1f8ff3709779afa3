#pragma once

#include <cstdint>

// Whole-row kernels of the flat-field correction: every channel v becomes round_to_u8(v x gain) with the gain of
// its pixel. `in` and `out` must not overlap (only then the compiler vectorizes them).
namespace img_filter::filter::ffc {

// One byte per pixel.
void correct_row_mono(const uint8_t* __restrict in, uint8_t* __restrict out, const float* __restrict gain,
                      int32_t width) noexcept;
// Three bytes per pixel, one gain for all three.
void correct_row_bgr(const uint8_t* __restrict in, uint8_t* __restrict out, const float* __restrict gain,
                     int32_t width) noexcept;

} // namespace img_filter::filter::ffc
