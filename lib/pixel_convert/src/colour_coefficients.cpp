/*
 * Turns image settings into the numbers the conversion kernels work with. For demosaicing,
 * bayer_matrix_coeffs multiplies white balance, colour matrix, contrast, saturation and hue into
 * one 3 x 3 matrix, then folds it into the demosaic weights, so each output channel is one
 * weighted sum of six neighbour sums plus an offset. Separately, white balance becomes bytes where
 * 64 means a gain of 1, put in the site order of a Bayer format. The functions keep no state.
 */
#include "pixel_convert/colour_coefficients.h"
#include "pixel_convert/float_saturate.h"

#include <img/fourcc.h>
#include <img/pixel_format_info.h>
#include <img/portable_math.h>

#include <algorithm>
#include <cmath>

namespace pixel_convert {

namespace {

using mat3 = std::array<std::array<float, 3>, 3>;

// Summed in this order so that every backend gets the same floats.
mat3 mat3_mul(const mat3& a, const mat3& b) noexcept
{
    mat3 m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return m;
}

// A NaN entry has no coefficient and counts as 0 (where a NaN would make every weight NaN); a larger magnitude than
// parameter_limit is held there.
float colour_matrix_entry(const transform_params& params, int i) noexcept
{
    return held_parameter(params.color_matrix[i], 0.f);
}

// White balance as a diagonal (green takes the gain of green on blue rows), then the colour matrix.
mat3 colour_gain_matrix(const transform_params& params) noexcept
{
    // The gains are indexed as in gain_index; entry 1, green on red rows, is not used in this
    // matrix.
    const mat3 d = {{{params.wb_gains[0], 0.f, 0.f}, {0.f, params.wb_gains[3], 0.f}, {0.f, 0.f, params.wb_gains[2]}}};
    if (!params.use_color_matrix)
        return d;
    mat3 c{};
    // The nine entries are stored row by row: entry 5 goes to row 1, column 2.
    for (int i = 0; i < 9; ++i)
        c[i / 3][i % 3] = colour_matrix_entry(params, i);
    return mat3_mul(d, c);
}

// Linear demosaic weights x 16 per site kind, colour (red, green, blue) and sum S0..S5.
constexpr int8_t demosaic_base_weights[site_kind_count][3][6] = {
    {{12, 0, -3, 0, 4, -3}, {8, 4, -2, 4, 0, -2}, {16, 0, 0, 0, 0, 0}},
    {{10, 0, 1, 8, -2, -2}, {12, 0, -1, 0, 2, -1}, {10, 8, -2, 0, -2, 1}},
    {{10, 8, -2, 0, -2, 1}, {12, 0, -1, 0, 2, -1}, {10, 0, 1, 8, -2, -2}},
    {{16, 0, 0, 0, 0, 0}, {8, 4, -2, 4, 0, -2}, {12, 0, -3, 0, 4, -3}},
};

// Each site kind gets a record of three groups of six weights, one group per output channel,
// followed by three offsets.
bayer_site_weights expand_to_site_weights(const mat3& m, const std::array<float, 3>& offsets, float max_value) noexcept
{
    bayer_site_weights block{};
    for (int k = 0; k < site_kind_count; ++k) {
        float* record = block.data() + k * site_record_floats;
        const auto& t = demosaic_base_weights[k];
        for (int i = 0; i < 6; ++i) {
            const float r = t[0][i], g = t[1][i], b = t[2][i];
            // 0.0625 undoes the x 16 of the base weights. With an identity matrix, kind 0 gets a
            // blue weight of 16 / 16 = 1 on S0 and a red one of 12 / 16 = 0.75.
            record[i] = (r * m[0][0] + g * m[0][1] + b * m[0][2]) * 0.0625f;
            record[6 + i] = (r * m[1][0] + g * m[1][1] + b * m[1][2]) * 0.0625f;
            // This sum is grouped differently from the two above; float addition depends on order,
            // so regrouping it can change the last bits.
            record[12 + i] = ((g * m[2][1] + r * m[2][0]) + b * m[2][2]) * 0.0625f;
        }
        // Offsets arrive as fractions of full scale and leave in the units of the samples.
        for (int j = 0; j < 3; ++j)
            record[18 + j] = offsets[j] * max_value;
    }
    return block;
}

// Formats that share a Bayer layout, with the gain for each site of the 2 x 2 cell: left then
// right on the even row, then the same on the odd row.
struct bayer_gain_row
{
    uint32_t fourccs[3];
    site_gain_order gains;
};

// The order is that of wb_gains and of the bytes from whitebalance_gain_bytes, which these values
// index.
enum gain_index { red_gain, green_red_gain, blue_gain, green_blue_gain };

const bayer_gain_row bayer_gain_rows[] = {
    {{img::make_fourcc("BA81"), img::make_fourcc("BG16"), img::make_fourcc("BGf0")},
     {blue_gain, green_blue_gain, green_red_gain, red_gain}},
    {{img::make_fourcc("RGGB"), img::make_fourcc("RG16"), img::make_fourcc("RGf0")},
     {red_gain, green_red_gain, green_blue_gain, blue_gain}},
    {{img::make_fourcc("GRBG"), img::make_fourcc("BA16"), img::make_fourcc("BAf0")},
     {green_red_gain, red_gain, blue_gain, green_blue_gain}},
    {{img::make_fourcc("GBRG"), img::make_fourcc("GB16"), img::make_fourcc("GBf0")},
     {green_blue_gain, blue_gain, red_gain, green_red_gain}},
};

} // namespace

// Hue is in half turns: 0.5 is a quarter turn, giving p near 0 and q near the saturation.
hue_rotation hue_rotation_coeffs(float saturation, float hue) noexcept
{
    // A hue whose angle leaves the float range (an infinite one, or one beyond about 1.08e38) has no cosine: it turns
    // the half turn at the end of the range the pipeline passes, and a NaN hue turns nothing. Every other hue is
    // used as given. The saturation is held at its limit, a NaN one being neutral.
    constexpr float pi = 3.1415927f;
    float theta = hue * pi;
    if (!std::isfinite(theta))
        theta = clamp_parameter(hue, -1.f, 1.f, 0.f) * pi;
    const float scale = held_parameter(saturation, 1.f);
    hue_rotation h;
    h.p = img::math::cos(theta) * scale;
    h.q = img::math::sin(theta) * scale;
    // Chosen so that neutral chroma stays put: 0.5 * p + 0.5 * q + r is 0.5 for any hue and
    // saturation.
    h.r = 0.5f - (h.q + h.p) * 0.5f;
    return h;
}

// Returns a slope and an offset that keep mid grey at 0.5 before brightness is added. Contrast 1
// gives slope 2 and offset -0.5; contrast -2 gives slope 0 and offset 0.5, a flat grey.
brightness_contrast brightness_contrast_coeffs(float brightness, float contrast) noexcept
{
    const float c = clamp_parameter(contrast, -2.f, 2.f, 0.f);
    const float b = clamp_parameter(brightness, -1.f, 1.f, 0.f);
    if (c > 0.f)
        return {c + 1.f, c * -0.5f + b};
    if (c < 0.f)
        return {c * 0.5f + 1.f, c * -0.25f + b};
    return {1.f, b};
}

edge_matrix edge_matrix_coeffs(const transform_params& params) noexcept
{
    edge_matrix m;
    m.smooth_green = params.empia_fix;
    m.use_color_matrix = params.use_color_matrix;
    for (int i = 0; i < 9; ++i) {
        const float v = colour_matrix_entry(params, i);
        // Fixed point with 64 as 1, held to -64..255. The cast truncates toward zero, so 1.5
        // becomes 96 and -0.99 becomes -63.
        m.coeffs[i] = v <= -1.f ? int16_t{-64} : v >= 3.98f ? int16_t{255} : static_cast<int16_t>(v * 64.f);
    }
    return m;
}

bayer_site_weights bayer_matrix_coeffs(const transform_params& params, uint32_t dst_fourcc, float max_value) noexcept
{
    const auto info = img::img_descriptor_for_fourcc(dst_fourcc);
    // Mono takes the YUV branch too, since its value is the luma row.
    const bool yuv_out = info.is_yuv || info.is_mono;
    const mat3 w = colour_gain_matrix(params);
    const auto [g, bo] = brightness_contrast_coeffs(params.brightness, params.contrast);
    const auto [cs, sn, r] = hue_rotation_coeffs(params.saturation, params.hue);
    // Equals 0.5 apart from rounding, the centre of the chroma range.
    const float t = (sn + cs) * 0.5f + r;

    const std::array<float, 3> l = {0.299f * g, 0.587f * g, 0.114f * g};
    // At hue 0 the three weights add up to 0, so a grey input produces no chroma.
    const std::array<float, 3> u = {sn * 0.512f - cs * 0.173f, cs * -0.339f + sn * -0.427f, cs * 0.512f - sn * 0.084f};
    const std::array<float, 3> v = {cs * 0.512f - sn * 0.173f, cs * -0.427f + sn * -0.339f, sn * 0.512f - cs * 0.084f};

    mat3 a{};
    std::array<float, 3> offsets{};
    if (yuv_out) {
        a = {l, u, v};
        offsets = {bo, t, t};
    } else {
        // For RGB output the YUV rows are converted back, so hue and saturation act in YUV without
        // a second pass over the pixels.
        for (int j = 0; j < 3; ++j) {
            a[0][j] = v[j] * 1.370705f + l[j];
            a[1][j] = (l[j] - v[j] * 0.698001f) - u[j] * 0.328125f;
            a[2][j] = u[j] * 1.732446f + l[j];
        }
        // The constants cancel the chroma centre: with t at 0.5 each offset comes down to bo.
        offsets = {(t - 0.5f) * 1.370705f + bo, ((bo - t * 0.698001f) + 0.3490005f - t * 0.328125f) + 0.1640625f,
                   (t - 0.5f) * 1.732446f + bo};
    }
    // w is on the right, so gains and colour matrix apply to the input before the luma and chroma
    // rows.
    return expand_to_site_weights(mat3_mul(a, w), offsets, max_value);
}

// Empty for a fourcc outside bayer_gain_rows, which includes the packed 10- and 12-bit formats.
std::optional<site_gain_order> whitebalance_site_gains(uint32_t bayer_fourcc) noexcept
{
    for (const auto& row : bayer_gain_rows) {
        if (std::find(std::begin(row.fourccs), std::end(row.fourccs), bayer_fourcc) != std::end(row.fourccs))
            return row.gains;
    }
    return std::nullopt;
}

std::array<uint8_t, 4> whitebalance_gain_bytes(const adjustment_params& params) noexcept
{
    std::array<uint8_t, 4> bytes = {64, 64, 64, 64};
    if (!params.wb_enable)
        return bytes;
    // Clamped before the cast so that large gains do not wrap: 1.5 gives 96 and 4 gives 255, a
    // little under 4.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(clamp_parameter(params.wb_gains[i] * 64.f, 0.f, 255.f, 64.f));
    return bytes;
}

// An empty result tells the caller there is nothing to apply: either the format has no site order
// or every gain is neutral.
std::optional<std::array<uint8_t, 4>> whitebalance_site_bytes(uint32_t bayer_fourcc,
                                                              const adjustment_params& params) noexcept
{
    const auto order = whitebalance_site_gains(bayer_fourcc);
    if (!order)
        return std::nullopt;
    const auto bytes = whitebalance_gain_bytes(params);
    // Tested on the bytes, not the floats, so a gain of 1.01 (64.64, cut to 64) also counts as
    // neutral.
    if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 64; }))
        return std::nullopt;
    std::array<uint8_t, 4> sites;
    for (size_t i = 0; i < 4; ++i)
        sites[i] = bytes[static_cast<size_t>((*order)[i])];
    return sites;
}

} // namespace pixel_convert
