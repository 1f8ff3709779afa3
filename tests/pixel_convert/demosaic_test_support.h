#pragma once

#include "conversion_test_support.h"

#include <pixel_convert/packing_class.h>
#include <pixel_convert/stripe_flags.h>
#include <pixel_convert/transform_params.h>

#include <img/img_descriptor.h>
#include <img/img_type.h>
#include <img/pixel_format_info.h>

#include <algorithm>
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
