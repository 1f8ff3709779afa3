#include "virtual_camera/vignette/ffc_rows.h"

#include <img/pixel_value_conversion.h>
#include <img/row_levels.h>

#include <algorithm>
#include <cmath>

namespace img_filter::filter::ffc {
namespace {

constexpr float saturating_gain = 256.0f; // every non-zero value times this gives 255
constexpr float integer_range = 2147483648.0f;

// (trunc(v x 2 gain) + 1) / 2 is v x gain rounded: doubling is exact, and the products stay below 2^17. Limited
// before the halving, to 2 x 255, it needs no limit after; the value converted from a 32-bit integer spares the
// vectorizer a widening step.
inline uint8_t corrected(uint8_t value, float doubled) noexcept
{
    const auto twice = static_cast<int32_t>(static_cast<float>(int32_t{value}) * doubled);
    return static_cast<uint8_t>((std::min(twice, 2 * 255) + 1) >> 1);
}

} // namespace

float doubled_gain(float gain) noexcept
{
    if (!(gain > 0.0f) || std::isinf(gain)) // also NaN
        return 0.0f;
    return 2.0f * std::min(gain, saturating_gain);
}

bool doubles_exactly(float gain) noexcept
{
    // The products grow with the value, so the largest one decides.
    return !(gain > saturating_gain) || std::isinf(gain) || 255.0f * gain < integer_range;
}

namespace {

[[gnu::always_inline]] inline void correct_row_mono_body(const uint8_t* __restrict in, uint8_t* __restrict out,
                                                         const float* __restrict doubled, int32_t width) noexcept
{
    for (int32_t x = 0; x < width; ++x)
        out[x] = corrected(in[x], doubled[x]);
}

[[gnu::always_inline]] inline void correct_row_bgr_body(const uint8_t* __restrict in, uint8_t* __restrict out,
                                                        const float* __restrict doubled, int32_t width) noexcept
{
    // Groups of four pixels: twelve channels whose gains follow a fixed pattern the compiler turns into shuffles.
    constexpr int group = 4;
    int32_t x = 0;
    for (; x + group <= width; x += group) {
        const float* g = doubled + x;
        const uint8_t* from = in + static_cast<std::ptrdiff_t>(x) * 3;
        uint8_t* to = out + static_cast<std::ptrdiff_t>(x) * 3;
        for (int c = 0; c < 3 * group; ++c)
            to[c] = corrected(from[c], g[c / 3]);
    }
    for (; x < width; ++x)
        for (int c = 0; c < 3; ++c)
            out[3 * x + c] = corrected(in[3 * x + c], doubled[x]);
}

} // namespace

void correct_row_mono(const uint8_t* __restrict in, uint8_t* __restrict out, const float* __restrict doubled,
                      int32_t width) noexcept
{
    img::leveled_float_row<&correct_row_mono_body>(in, out, doubled, width);
}

void correct_row_bgr(const uint8_t* __restrict in, uint8_t* __restrict out, const float* __restrict doubled,
                     int32_t width) noexcept
{
    img::leveled_float_row<&correct_row_bgr_body>(in, out, doubled, width);
}

void correct_row_by_rule(const uint8_t* in, uint8_t* out, const float* gain, int32_t width, int bytes_per_pixel,
                         int channels) noexcept
{
    for (int32_t x = 0; x < width; ++x, in += bytes_per_pixel, out += bytes_per_pixel)
        for (int c = 0; c < channels; ++c)
            out[c] = round_to_u8(static_cast<float>(in[c]) * gain[x]);
}

} // namespace img_filter::filter::ffc
