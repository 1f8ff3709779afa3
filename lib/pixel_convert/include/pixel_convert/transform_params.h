#pragma once

#include <cstddef>
#include <cstdint>

namespace pixel_convert {
struct tonemap_curve;
struct tonemapping_factors;
struct whitebalance_tables;
}

namespace img_filter::transform {

// Gains in the order red, green of red rows, blue, green of blue rows.
struct whitebalance_params
{
    bool enable = false;
    float gains[4] = {1.f, 1.f, 1.f, 1.f};
};

inline constexpr float max_whitebalance_gain = 4.f;

// What the conversions that take parameters receive; the default record is the neutral one.
struct transform_params
{
    bool wb_enable = false;
    float wb_gains[4] = {1.f, 1.f, 1.f, 1.f};
    const pixel_convert::whitebalance_tables* wb_tables = nullptr; // the PWL white-balance tables, else null
    float gain_db = 0.f;
    int32_t polarization_mode = 0;
    bool empia_fix = false;
    bool use_color_matrix = false;
    float color_matrix[9] = {};
    float contrast = 0.f;   // the pipe parameter / 256
    float brightness = 0.f; // the pipe parameter / 256
    float saturation = 1.f;
    float hue = 0.f;
    // The two rows of chroma sums of the matrix demosaic to "I420" (i420_chroma_sum_count of the width), which it
    // then takes from nowhere else; null: it takes its own.
    uint16_t* chroma_sums = nullptr;
};

} // namespace img_filter::transform

namespace pixel_convert {

using img_filter::transform::transform_params;
using img_filter::transform::whitebalance_params;

// Scratch memory handed to an adjustment kernel.
struct scratch_span
{
    uint8_t* data = nullptr;
    size_t size = 0;
};

// What every adjustment kernel receives; each image function fills only its own fields.
struct adjustment_params
{
    bool wb_enable = false;
    float wb_gains[4] = {1.f, 1.f, 1.f, 1.f};
    float saturation = 1.f;
    float hue = 0.f;
    float brightness = 0.f;
    float contrast = 0.f;
    const tonemapping_factors* tonemap_factors = nullptr;
    tonemap_curve* curve = nullptr; // the tone mapping's curve with its tables, kept from frame to frame
    scratch_span scratch;
    int32_t sharpness = 0;
    int32_t denoise = 0;
};

} // namespace pixel_convert
