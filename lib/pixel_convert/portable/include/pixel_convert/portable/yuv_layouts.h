#pragma once

#include "pixel_convert/portable/colour_pixels.h"
#include "pixel_convert/portable/luma.h"

#include <algorithm>
#include <cstdint>

// The packed YUV layouts, and the samples of a run of pixels one array per component.
namespace pixel_convert::portable {

template <int Group, int Bytes, int BitsPerPixel>
struct yuv_layout_shape
{
    static constexpr int group = Group;
    static constexpr int bytes = Bytes;
    static constexpr int bits_per_pixel = BitsPerPixel;
};

// Each layout names where in its group of bytes the pixels' Y and the shared U and V lie.
template <typename Layout>
struct yuv_group_io
{
    static void place(const uint8_t* y, uint8_t u, uint8_t v, uint8_t* out) noexcept
    {
        for (int i = 0; i < Layout::group; ++i)
            out[Layout::y_at[i]] = y[i];
        out[Layout::u_at] = u;
        out[Layout::v_at] = v;
    }
};

struct yuy2_layout : yuv_layout_shape<2, 4, 16>, yuv_group_io<yuy2_layout> // Y0 U Y1 V
{
    static constexpr int y_at[] = {0, 2};
    static constexpr int u_at = 1;
    static constexpr int v_at = 3;
};

struct uyvy_layout : yuv_layout_shape<2, 4, 16>, yuv_group_io<uyvy_layout> // U Y0 V Y1
{
    static constexpr int y_at[] = {1, 3};
    static constexpr int u_at = 0;
    static constexpr int v_at = 2;
};

struct y411_layout : yuv_layout_shape<4, 6, 12>, yuv_group_io<y411_layout> // U Y0 Y1 V Y2 Y3
{
    static constexpr int y_at[] = {1, 2, 4, 5};
    static constexpr int u_at = 0;
    static constexpr int v_at = 3;
};

struct y412_layout : yuv_layout_shape<4, 6, 12>, yuv_group_io<y412_layout> // Y0 Y1 U Y2 Y3 V
{
    static constexpr int y_at[] = {0, 1, 3, 4};
    static constexpr int u_at = 2;
    static constexpr int v_at = 5;
};

// The samples of a run of pixels, one array per component; chroma is held per pixel.
template <int Count>
struct yuv_samples
{
    alignas(32) uint8_t y[Count];
    alignas(32) uint8_t u[Count];
    alignas(32) uint8_t v[Count];

    template <int SrcBytes>
    void compute(const uint8_t* src, int32_t count) noexcept
    {
        for (int32_t i = 0; i < Count && i < count; ++i) {
            const uint8_t* pixel = src + SrcBytes * i;
            const yuv_sample sample = yuv_of(pixel[red], pixel[green], pixel[blue]);
            y[i] = sample.y;
            u[i] = sample.u;
            v[i] = sample.v;
        }
    }
};

struct rgb8
{
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// The integer YUV-to-RGB rule: all three channels carry a bias of 31/64 around the chroma midpoint. A
// negative numerator clamps to 0, so the arithmetic shift gives the truncating division by 64.
inline rgb8 yuv8_to_rgb_int(int32_t y, int32_t u, int32_t v) noexcept
{
    const auto channel = [](int32_t numerator) { return static_cast<uint8_t>(std::clamp(numerator >> 6, 0, 255)); };
    return {channel(64 * y + 88 * v - 11233), channel(64 * y - 21 * u - 45 * v + 8479),
            channel(64 * y + 111 * u - 14177)};
}

// The bytes of the group of `count` pixels from `first` on. The chroma is the truncating mean of the
// pixels' values; an incomplete last group averages the pixels it has.
template <typename Layout, int Count>
inline void place_group(const yuv_samples<Count>& samples, int32_t first, int32_t count, uint8_t* out) noexcept
{
    uint8_t ys[Layout::group] = {};
    int32_t u_sum = 0;
    int32_t v_sum = 0;
    for (int32_t i = 0; i < Layout::group && i < count; ++i) {
        ys[i] = samples.y[first + i];
        u_sum += samples.u[first + i];
        v_sum += samples.v[first + i];
    }
    Layout::place(ys, static_cast<uint8_t>(u_sum / count), static_cast<uint8_t>(v_sum / count), out);
}

} // namespace pixel_convert::portable
