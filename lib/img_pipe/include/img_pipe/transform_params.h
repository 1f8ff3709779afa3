#pragma once

#include <pixel_convert/transform_params.h>

#include <cstdint>
#include <optional>

namespace img_pipe {

using img_filter::transform::transform_params;
using img_filter::transform::whitebalance_params;

// All the short overload takes, and the head of the full parameter set.
struct transform_options
{
    uint32_t cpu_features = 0; // 0: the features the processor reports
    uint32_t thread_count = 0; // 0: the state's default
};

struct tonemapping_params
{
    bool enable = false;
    bool auto_factors = true;
    float exposure = 1.f;
    float intensity = 0.f;
    float anchor = 0.f;
    float exponent = 0.f;
    float scale = 0.f;
    float offset = 0.f;
};

inline constexpr float default_color_matrix_diagonal = 1.40625f;
inline constexpr float default_color_matrix_off_diagonal = -0.203125f;

// One call's parameters; the defaults switch every adjustment off.
struct transform_pipe_params
{
    transform_options options;
    bool copy_if_no_transform = true;
    bool force_matrix_demosaic = false;
    bool use_color_matrix = false;
    float color_matrix[9] = {
        default_color_matrix_diagonal,     default_color_matrix_off_diagonal, default_color_matrix_off_diagonal,
        default_color_matrix_off_diagonal, default_color_matrix_diagonal,     default_color_matrix_off_diagonal,
        default_color_matrix_off_diagonal, default_color_matrix_off_diagonal, default_color_matrix_diagonal};
    bool wb_enable = false;
    float wb_gains[4] = {1.f, 1.f, 1.f, 1.f};
    float saturation = 1.f;
    float hue = 0.f;
    int32_t brightness = 0;
    int32_t contrast = 0;
    int32_t sharpness = 0;
    int32_t denoise = 0;
    float gamma = 1.f;
    tonemapping_params tonemapping;
    bool smooth_2x2 = false;
    bool empia_fix = false;
    bool pixelfix = false;
    int32_t polarization_mode = 0;
    float pwl_gain_db = 0.f;
    bool bayer_inplace_filter = false;
};

// Engaged after an automatic tone mapping, with the factors it computed.
using tonemapping_result = std::optional<tonemapping_params>;

// The white balance a call asks for: gains clamped to [0, 4] (a NaN gain is 1) when enabled, neutral otherwise.
whitebalance_params make_whitebalance_params(const transform_pipe_params& params) noexcept;

// The parameters with each NaN gain, saturation, hue, gamma and tone-mapping exposure, intensity and offset replaced
// by its neutral (default) value, before any step compares them to choose its route: a NaN asks for nothing.
// Infinities are kept for the clamps and holds.
transform_pipe_params with_nan_as_neutral(const transform_pipe_params& params) noexcept;

} // namespace img_pipe
