#pragma once

#include <cstdint>

// Whole-row kernels of the flat-field correction: every channel v becomes round_to_u8(v x gain) with the gain of
// its pixel.
namespace img_filter::filter::ffc {

// The kernels take twice the gain: the product with the doubled gain, truncated, plus one and halved, is the
// product with the gain rounded (halves away from zero), with no range checks per channel. Gains whose products
// all give the same results are folded into one value: NaN, negative, zero and infinite gains give 0 for every
// channel (as 0; infinite products have no nearest integer), gains above 256 give 255 (as 256) but for a 0.
float doubled_gain(float gain) noexcept;

// Whether doubled_gain keeps every channel's result. A finite gain so large that 255 x gain reaches 2^31 does not:
// its products of small values give 255, those of large values leave the integer range and give 0.
bool doubles_exactly(float gain) noexcept;

// `in` and `out` must not overlap (only then the compiler vectorizes them).
// One byte per pixel.
void correct_row_mono(const uint8_t* __restrict in, uint8_t* __restrict out, const float* __restrict doubled,
                      int32_t width) noexcept;
// Three bytes per pixel, one gain for all three.
void correct_row_bgr(const uint8_t* __restrict in, uint8_t* __restrict out, const float* __restrict doubled,
                     int32_t width) noexcept;

// The rule itself, channel by channel, with the gain as it is: for rows holding a gain doubled_gain cannot keep.
// The first `channels` bytes of each `bytes_per_pixel` are corrected, the others of `out` not written; `in` may
// be `out`.
void correct_row_by_rule(const uint8_t* in, uint8_t* out, const float* gain, int32_t width, int bytes_per_pixel,
                         int channels) noexcept;

} // namespace img_filter::filter::ffc
