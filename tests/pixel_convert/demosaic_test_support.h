#pragma once

#include "conversion_test_support.h"

#include <pixel_convert/colour_coefficients.h>
#include <pixel_convert/fused_multiply_add.h>
#include <pixel_convert/packing_class.h>
#include <pixel_convert/stripe_flags.h>
#include <pixel_convert/transform_params.h>

#include <img/img_descriptor.h>
#include <img/img_type.h>
#include <img/pixel_format_info.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

// Images and pixel-by-pixel models shared by the demosaic tests of both backends.
namespace demosaic_test {

// An image of any layout in its own block, its samples a fixed pseudo-random pattern or a constant.
struct image_buffer
{
    std::vector<uint8_t> bytes;
    img::img_descriptor image;

    image_buffer(std::string_view name, int32_t width, int32_t height)
    {
        const img::img_type type(pixel_convert_test::fourcc(name), width, height);
        bytes.assign(static_cast<size_t>(type.size), 0);
        image = img::allocate_image(type, bytes.data());
    }
    void fill_noise(uint32_t seed = 12345)
    {
        uint32_t state = seed;
        for (auto& b : bytes) {
            state = state * 1664525u + 1013904223u;
            b = static_cast<uint8_t>(state >> 24);
        }
    }
    void fill_u16(uint16_t v)
    {
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            std::memcpy(&bytes[i], &v, 2);
    }
    uint8_t* row(int plane, int32_t y) { return image.planes[plane].data + y * image.planes[plane].pitch; }
    uint16_t u16(int plane, int32_t x, int32_t y)
    {
        uint16_t v;
        std::memcpy(&v, row(plane, y) + 2 * x, 2);
        return v;
    }
    // Rows [first, first + count) as a stripe that has real rows above and below it.
    img::img_descriptor stripe(int32_t first, int32_t count) const
    {
        img::img_descriptor s = image;
        s.height = count;
        s.flags = pixel_convert::rows_above_flag | pixel_convert::rows_below_flag;
        const auto info = img::img_descriptor_for_fourcc(image.fourcc);
        for (int p = 0; p < std::max(1, info.plane_count); ++p)
            s.planes[p].data += first / info.planes[p].vertical_divisor * s.planes[p].pitch;
        return s;
    }
};

inline pixel_convert::transform_params default_colour_matrix()
{
    pixel_convert::transform_params p;
    p.use_color_matrix = true;
    for (int i = 0; i < 9; ++i)
        p.color_matrix[i] = i % 4 == 0 ? 1.40625f : -0.203125f;
    return p;
}

// The parameter records the matrix comparisons run with: neutral; strong colour; white balance with the colour
// matrix and negative contrast; channels far outside the range on both sides; a hue that is not a number.
inline std::vector<pixel_convert::transform_params> matrix_parameter_cases()
{
    pixel_convert::transform_params colour;
    colour.saturation = 1.7f, colour.hue = 0.3f, colour.brightness = 0.1f, colour.contrast = 0.4f;
    pixel_convert::transform_params balanced = default_colour_matrix();
    balanced.wb_enable = true;
    balanced.wb_gains[0] = 1.8f, balanced.wb_gains[2] = 1.3f, balanced.wb_gains[3] = 0.9f;
    balanced.contrast = -0.6f, balanced.brightness = -0.2f;
    pixel_convert::transform_params extreme = default_colour_matrix();
    extreme.color_matrix[0] = 3.9f, extreme.color_matrix[4] = -2.5f, extreme.saturation = 4.f;
    extreme.hue = -0.8f, extreme.contrast = 1.9f, extreme.brightness = 0.7f;
    pixel_convert::transform_params not_a_number;
    not_a_number.hue = std::nanf("");
    return {pixel_convert::transform_params{}, colour, balanced, extreme, not_a_number};
}

// The matrix demosaic's three channels of every pixel, clamped and truncated, written from its rules: each
// product rounded and summed left to right from w1 S1 + w0 S0, the constant last; or, with `fused`, the
// constant and w0 S0 as one fused multiply-add first, then w1 S1 to w5 S5. Missing rows are those two closer to
// the inside; border columns repeat columns 2 and width-3.
struct matrix_channels
{
    int32_t width = 0;
    bool deep = false; // from 16-bit samples
    std::vector<int> c[3];
    int at(int k, int32_t x, int32_t y) const { return c[k][static_cast<size_t>(y) * width + x]; }
};

inline matrix_channels matrix_reference(image_buffer& src, const pixel_convert::transform_params& p,
                                        uint32_t dst_fourcc, bool fused = false)
{
    const int32_t width = src.image.width, height = src.image.height;
    const bool deep = img::img_descriptor_for_fourcc(src.image.fourcc).bits_per_pixel == 16;
    const float top = deep ? 65535.f : 255.f;
    const auto weights = pixel_convert::bayer_matrix_coeffs(p, dst_fourcc, top);
    const int phase0 = pixel_convert::bayer_phase_of(src.image.fourcc);
    const auto at = [&](int32_t x, int32_t y) -> int64_t {
        y = y < 0 ? y + 2 : y >= height ? y - 2 : y;
        return deep ? src.u16(0, x, y) : src.row(0, y)[x];
    };
    matrix_channels out;
    out.width = width;
    out.deep = deep;
    for (auto& c : out.c)
        c.assign(static_cast<size_t>(width) * height, 0);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 2; x < width - 2; ++x) {
            const float* record =
                weights.data() + (phase0 ^ ((y & 1) != 0 ? 2 : 0) ^ (x & 1)) * pixel_convert::site_record_floats;
            const float s[6] = {static_cast<float>(at(x, y)),
                                static_cast<float>(at(x - 1, y) + at(x + 1, y)),
                                static_cast<float>(at(x - 2, y) + at(x + 2, y)),
                                static_cast<float>(at(x, y - 1) + at(x, y + 1)),
                                static_cast<float>(at(x - 1, y - 1) + at(x + 1, y - 1) + at(x - 1, y + 1) +
                                                   at(x + 1, y + 1)),
                                static_cast<float>(at(x, y - 2) + at(x, y + 2))};
            for (int k = 0; k < 3; ++k) {
                const float* w = record + 6 * k;
                float a;
                if (fused) {
                    a = pixel_convert::exact_fmaf(w[0], s[0], record[18 + k]);
                    for (int t = 1; t < 6; ++t)
                        a += w[t] * s[t];
                } else {
                    a = w[1] * s[1] + w[0] * s[0];
                    for (int t = 2; t < 6; ++t)
                        a += w[t] * s[t];
                    a += record[18 + k];
                }
                out.c[k][static_cast<size_t>(y) * width + x] = !(a > 0.f) ? 0 : static_cast<int>(std::min(a, top));
            }
        }
        for (auto& c : out.c) {
            int* row = c.data() + static_cast<size_t>(y) * width;
            row[0] = row[1] = row[2];
            row[width - 1] = row[width - 2] = row[width - 3];
        }
    }
    return out;
}

// The destination image the channels make: interleaved blue, green, red (and alpha); planes in channel order;
// "I420" chroma the rounded mean of each 2 x 2 block (`truncated_chroma`: the truncated one), its border
// columns repeating columns 2 and width/2-3.
inline image_buffer matrix_image(const matrix_channels& c, std::string_view dst, int32_t height,
                                 bool truncated_chroma = false)
{
    const int32_t width = c.width;
    image_buffer out(dst, width, height);
    const auto put16 = [&](int plane, int32_t i, int32_t y, int v) {
        const auto sample = static_cast<uint16_t>(v);
        std::memcpy(out.row(plane, y) + 2 * i, &sample, 2);
    };
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const int r = c.at(0, x, y), g = c.at(1, x, y), b = c.at(2, x, y);
            if (dst == "BGR3" || dst == "BGR4") {
                const int bytes = dst == "BGR3" ? 3 : 4, shift = c.deep ? 8 : 0;
                uint8_t* px = out.row(0, y) + bytes * x;
                px[0] = static_cast<uint8_t>(b >> shift), px[1] = static_cast<uint8_t>(g >> shift);
                px[2] = static_cast<uint8_t>(r >> shift);
                if (bytes == 4)
                    px[3] = 255;
            } else if (dst == "YU8p" || dst == "I420") {
                out.row(0, y)[x] = static_cast<uint8_t>(r);
                if (dst == "YU8p")
                    out.row(1, y)[x] = static_cast<uint8_t>(g), out.row(2, y)[x] = static_cast<uint8_t>(b);
            } else if (dst == "RGB6") {
                put16(0, 4 * x, y, b), put16(0, 4 * x + 1, y, g), put16(0, 4 * x + 2, y, r);
                put16(0, 4 * x + 3, y, 65535);
            } else {
                put16(0, x, y, r);
                if (dst == "YUGp")
                    put16(1, x, y, g), put16(2, x, y, b);
            }
        }
    }
    if (dst == "I420") {
        const int32_t chroma_width = width / 2;
        for (int k = 1; k < 3; ++k) {
            for (int32_t cy = 0; cy < height / 2; ++cy) {
                for (int32_t i = 0; i < chroma_width; ++i) {
                    const int32_t j = std::max(2, std::min(i, chroma_width - 3));
                    const int sum = c.at(k, 2 * j, 2 * cy) + c.at(k, 2 * j + 1, 2 * cy) + c.at(k, 2 * j, 2 * cy + 1) +
                                    c.at(k, 2 * j + 1, 2 * cy + 1);
                    out.row(k, cy)[i] = static_cast<uint8_t>(truncated_chroma ? sum >> 2 : (sum + 2) >> 2);
                }
            }
        }
    }
    return out;
}

// How a backend rounds the means and the colour matrix of the edge demosaic.
struct edge_arithmetic
{
    int (*mean2)(int a, int b);
    int (*mean4)(int a, int b, int c, int d);
    int (*smoothed)(int centre, int ul, int ur, int dl, int dr);
    int (*scaled)(int matrix_sum); // before clamping
};

// Truncating means and matrix.
inline constexpr edge_arithmetic portable_edge_arithmetic{
    [](int a, int b) { return (a + b) >> 1; }, [](int a, int b, int c, int d) { return (a + b + c + d) >> 2; },
    [](int c, int ul, int ur, int dl, int dr) { return (4 * c + ul + ur + dl + dr) >> 3; },
    [](int s) { return s / 64; }};

// Means of two rounded half up, nested for four; the matrix rounded to the nearest, halves up.
inline int rounded_half_up(int a, int b)
{
    return (a + b + 1) >> 1;
}
inline constexpr edge_arithmetic neon_edge_arithmetic{
    rounded_half_up,
    [](int a, int b, int c, int d) { return rounded_half_up(rounded_half_up(a, b), rounded_half_up(c, d)); },
    [](int c, int ul, int ur, int dl, int dr) {
        return rounded_half_up(rounded_half_up(rounded_half_up(ul, ur), rounded_half_up(dl, dr)), c);
    },
    [](int s) { return (s + 32) >> 6; }};

// The edge demosaic of a whole image written pixel by pixel from its rules.
inline std::vector<uint8_t> edge_reference(image_buffer& src, const pixel_convert::transform_params& p, int bytes,
                                           const edge_arithmetic& m = portable_edge_arithmetic)
{
    const int32_t width = src.image.width, height = src.image.height;
    const int phase0 = pixel_convert::bayer_row_phase(src.image.fourcc, 0);
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * bytes);
    const auto coeff = [&](int i) {
        const float v = p.color_matrix[i];
        return v <= -1.f ? -64 : v >= 3.98f ? 255 : static_cast<int>(v * 64.f);
    };
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* u = src.row(0, y > 0 ? y - 1 : 1);
        const uint8_t* c = src.row(0, y);
        const uint8_t* d = src.row(0, y < height - 1 ? y + 1 : height - 2);
        const int phase = (y & 1) != 0 ? phase0 ^ 2 : phase0;
        const bool blue_row = phase < 2;
        for (int32_t column = 0; column < width; ++column) {
            const int32_t x = std::clamp(column, 1, width - 2);
            const bool colour = ((x & 1) == 0) == (phase == 0 || phase == 3);
            int r, g, b;
            if (colour) {
                const int h = std::abs(c[x - 1] - c[x + 1]), v = std::abs(u[x] - d[x]);
                g = h < v   ? m.mean2(c[x - 1], c[x + 1])
                    : v < h ? m.mean2(u[x], d[x])
                            : m.mean4(c[x - 1], c[x + 1], u[x], d[x]);
                const int opposite = m.mean4(u[x - 1], u[x + 1], d[x - 1], d[x + 1]);
                (blue_row ? b : r) = c[x];
                (blue_row ? r : b) = opposite;
            } else {
                g = c[x];
                if (p.empia_fix && std::abs(u[x - 1] - u[x + 1]) <= 6 && std::abs(u[x - 1] - d[x - 1]) <= 6)
                    g = m.smoothed(c[x], u[x - 1], u[x + 1], d[x - 1], d[x + 1]);
                (blue_row ? b : r) = m.mean2(c[x - 1], c[x + 1]);
                (blue_row ? r : b) = m.mean2(u[x], d[x]);
            }
            if (p.use_color_matrix) {
                const int r0 = r, g0 = g, b0 = b;
                r = std::clamp(m.scaled(coeff(0) * r0 + coeff(1) * g0 + coeff(2) * b0), 0, 255);
                g = std::clamp(m.scaled(coeff(3) * r0 + coeff(4) * g0 + coeff(5) * b0), 0, 255);
                b = std::clamp(m.scaled(coeff(6) * r0 + coeff(7) * g0 + coeff(8) * b0), 0, 255);
            }
            uint8_t* px = out.data() + (static_cast<size_t>(y) * width + column) * bytes;
            px[0] = static_cast<uint8_t>(b), px[1] = static_cast<uint8_t>(g), px[2] = static_cast<uint8_t>(r);
            if (bytes == 4)
                px[3] = 255;
        }
    }
    return out;
}

} // namespace demosaic_test
