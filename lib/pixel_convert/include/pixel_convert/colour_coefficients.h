#pragma once

#include <pixel_convert/transform_params.h>

#include <array>
#include <cstdint>
#include <optional>

// The user-facing colour values turned into the gains, offsets and weights the kernels of every backend apply.
namespace pixel_convert {

// Hue rotation scaled by saturation: p on a sample's own chroma plane, q on the other, r the offset that keeps
// the chroma centre fixed.
struct hue_rotation
{
    float p = 1.f;
    float q = 0.f;
    float r = 0.f;
};
hue_rotation hue_rotation_coeffs(float saturation, float hue) noexcept;

// Contrast pivots around 0.5: out = in x gain + offset, both in units of the full scale.
struct brightness_contrast
{
    float gain = 1.f;
    float offset = 0.f;
};
brightness_contrast brightness_contrast_coeffs(float brightness, float contrast) noexcept;

// The 3 x 3 colour matrix of the edge-directed demosaic in fixed point with 6 fraction bits, with its flags.
struct edge_matrix
{
    bool smooth_green = false;
    bool use_color_matrix = false;
    std::array<int16_t, 9> coeffs{};
};
edge_matrix edge_matrix_coeffs(const transform_params& params) noexcept;

// Weights of the matrix demosaic: per Bayer site kind (0 blue, 1 green on a blue row, 2 green on a red row,
// 3 red), six weights for each of three channels, then the three constant terms.
inline constexpr int site_kind_count = 4;
inline constexpr int site_record_floats = 21;
using bayer_site_weights = std::array<float, site_kind_count * site_record_floats>;
bayer_site_weights bayer_matrix_coeffs(const transform_params& params, uint32_t dst_fourcc, float max_value) noexcept;

// Which of the four white-balance gains (red, green on red rows, blue, green on blue rows) applies to each site
// of the 2 x 2 pattern: even row even column, even row odd column, odd row even column, odd row odd column.
// Empty for a FourCC that is not an 8-bit, 16-bit or float Bayer format.
using site_gain_order = std::array<int, 4>;
std::optional<site_gain_order> whitebalance_site_gains(uint32_t bayer_fourcc) noexcept;

// The gains as bytes in 1/64 units (64 neutral, 255 at most); all 64 when white balance is off.
std::array<uint8_t, 4> whitebalance_gain_bytes(const adjustment_params& params) noexcept;

// The gain bytes of the four sites of a Bayer FourCC in the order of whitebalance_site_gains; empty when the
// FourCC has no sites or every byte is neutral, so there is nothing to do.
std::optional<std::array<uint8_t, 4>> whitebalance_site_bytes(uint32_t bayer_fourcc,
                                                              const adjustment_params& params) noexcept;

} // namespace pixel_convert
