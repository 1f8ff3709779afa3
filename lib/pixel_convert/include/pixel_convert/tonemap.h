#pragma once

#include <img/img_descriptor.h>

#include <cstddef>
#include <cstdint>

// Photoreceptor-style tone mapping of mono and Bayer images: v / (v + sigma(L)) with L a local luminance,
// stretched by a gain and an offset; automatic factors come from image statistics smoothed over frames.
namespace pixel_convert {

// All six 0 means there are no factors.
struct tonemapping_factors
{
    float exposure = 0.f;
    float intensity = 0.f;
    float anchor = 0.f;
    float exponent = 0.f;
    float scale = 0.f;
    float offset = 0.f;
};

// A running value that follows the median of the last 21 inputs.
struct value_smoother
{
    float value = 0.f;
    float history[21] = {};
    uint32_t count = 0;
};

enum tonemap_table_kind { table_mono8 = 0, table_16 = 1, table_bayer8 = 2, table_float = 3 };

// The curve and one derived table, each marked with what it was built for, so that a request for other values
// rebuilds it: no parameter value stands for "not built".
struct tonemap_curve
{
    bool built = false; // sigma holds the curve of the four parameters below
    float exposure = 0.f;
    float intensity = 0.f;
    float anchor = 0.f;
    float exponent = 0.f;
    float sigma[65536] = {};
    union {
        float f32[65536];
        uint16_t u16[65536];
        uint8_t u8[65536];
    } table = {};
    uint8_t table_valid[4] = {}; // the kind of table the area holds, for this curve
    // The gain and offset the 8- and 16-bit tables were built with; the float table takes neither.
    float table_scale = 0.f;
    float table_offset = 0.f;
};

struct tonemap_state
{
    value_smoother exponent_smoother;
    value_smoother low_smoother;
    value_smoother high_smoother;
    bool initialized = false;
    tonemap_curve curve;
};

// Where manual exposures are held from below: the gain e^88 is still a float, while below about -88.72 the gain is
// infinite and the curve NaN wherever intensity x anchor or 1 - intensity is 0 (infinity x 0).
inline constexpr float lowest_tonemap_exposure = -88.f;

// ln(i / 65535 + 2.3e-5), built once per process.
const float* tonemap_log_table() noexcept;

// The index of a value in [0, 1] into the 65536-entry tables; values outside and NaN are clamped.
uint32_t tonemap_index(float value01) noexcept;

float smooth_value(value_smoother& smoother, float x) noexcept;
float tonemap_exponent_from_stats(float min, float max, float geomean) noexcept;

tonemapping_factors calc_tonemapping_factors(const img::img_descriptor& image, tonemap_state& state, float exposure,
                                             float intensity);
tonemapping_factors compute_tonemap_factors(tonemap_state& state, const img::img_descriptor& image, float exposure,
                                            float intensity);
void clamp_tonemap_params(tonemapping_factors& out, const float in[4]) noexcept;

void build_tonemap_curve(tonemap_curve& curve, float exposure, float exponent, float intensity, float anchor) noexcept;
void set_tonemap_curve(tonemap_curve& curve, float exposure, float exponent, float intensity, float anchor) noexcept;
void update_tonemap_curve(tonemap_curve& curve, const tonemapping_factors& factors) noexcept;

const uint8_t* get_tonemap_lut_mono8(tonemap_curve& curve, const tonemapping_factors& factors) noexcept;
const uint16_t* get_tonemap_lut_16(tonemap_curve& curve, const tonemapping_factors& factors) noexcept;
const uint8_t* get_tonemap_lut_bayer8(tonemap_curve& curve, const tonemapping_factors& factors) noexcept;
const float* get_tonemap_lut_float(tonemap_curve& curve, const tonemapping_factors& factors) noexcept;

// In place. The Bayer kernels keep one row in the scratch and do nothing when it is smaller than
// tonemap_line_buffer_size.
void tonemap_mono8(img::img_descriptor image, const tonemapping_factors& factors, tonemap_curve& curve,
                   uint8_t* scratch, size_t scratch_bytes) noexcept;
void tonemap_mono16(img::img_descriptor image, const tonemapping_factors& factors, tonemap_curve& curve,
                    uint8_t* scratch, size_t scratch_bytes) noexcept;
void tonemap_bayer8(img::img_descriptor image, const tonemapping_factors& factors, tonemap_curve& curve,
                    uint8_t* scratch, size_t scratch_bytes) noexcept;
void tonemap_bayer16(img::img_descriptor image, const tonemapping_factors& factors, tonemap_curve& curve,
                     uint8_t* scratch, size_t scratch_bytes) noexcept;
void tonemap_bayer_float(img::img_descriptor image, const tonemapping_factors& factors, tonemap_curve& curve,
                         uint8_t* scratch, size_t scratch_bytes) noexcept;

} // namespace pixel_convert
