#include "pixel_convert/sharpness_denoise.h"

#include "pixel_convert/portable/plane_view.h"

#include <img/fourcc.h>
#include <img/image_copy.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace pixel_convert {
namespace {

constexpr uint32_t rows_above_flag = 1;
constexpr uint32_t rows_below_flag = 2;

struct curve_step
{
    int32_t factor, mantissa, shift;
};

// Indexed by the sharpness level; other levels sharpen nothing.
constexpr std::array<curve_step, 15> sharpness_curve_table = {{
    {0, 0, 0},     {125, 41, 12}, {100, 54, 12}, {83, 70, 12},  {71, 88, 12},
    {62, 109, 12}, {56, 134, 12}, {50, 164, 12}, {45, 200, 12}, {42, 245, 12},
    {38, 152, 11}, {36, 191, 11}, {33, 246, 11}, {31, 164, 10}, {29, 232, 10},
}};

curve_step curve_step_of(int32_t sharpness) noexcept
{
    if (sharpness < 0 || sharpness >= static_cast<int32_t>(sharpness_curve_table.size()))
        return {0, 0, 0};
    return sharpness_curve_table[static_cast<size_t>(sharpness)];
}

template <typename T>
T* sample_row(const img::img_descriptor& image, int32_t y) noexcept
{
    return reinterpret_cast<T*>(image.planes[0].data + static_cast<ptrdiff_t>(y) * image.planes[0].pitch);
}

template <typename T>
void copy_row(const img::img_descriptor& dst, const img::img_descriptor& src, int32_t y) noexcept
{
    std::memcpy(sample_row<T>(dst, y), sample_row<T>(src, y), sizeof(T) * static_cast<size_t>(dst.width));
}

template <typename T>
int top_border(int& end_row, const img::img_descriptor& dst, const img::img_descriptor& src) noexcept
{
    end_row = (src.flags & rows_below_flag) ? src.height : src.height - 2;
    if (src.flags & rows_above_flag)
        return 0;
    const int copied = std::min(2, src.height);
    for (int y = 0; y < copied; ++y)
        copy_row<T>(dst, src, y);
    return copied;
}

template <typename T>
void bottom_border(const img::img_descriptor& dst, const img::img_descriptor& src) noexcept
{
    if (src.flags & rows_below_flag)
        return;
    for (int y = std::max(0, src.height - 2); y < src.height; ++y)
        copy_row<T>(dst, src, y);
}

// The five source rows around one output row, row 2 being the row itself.
template <typename T>
using row_window = std::array<const T*, 5>;

template <typename T>
int32_t window_sum(const row_window<T>& r, int32_t x) noexcept
{
    int32_t total = 0;
    for (const T* row : r)
        total += row[x - 2] + row[x - 1] + row[x] + row[x + 1] + row[x + 2];
    return total;
}

template <typename T>
int32_t edge_measure(const row_window<T>& r, int32_t x, int32_t limit) noexcept
{
    const int32_t gx = (r[2][x + 1] + r[3][x + 1] + r[1][x + 1]) - (r[2][x - 1] + r[1][x - 1] + r[3][x - 1]);
    const int32_t gy = (r[3][x] + r[3][x + 1] + r[3][x - 1]) - (r[1][x] + r[1][x + 1] + r[1][x - 1]);
    return std::min(2 * (std::abs(gx) + std::abs(gy)), limit);
}

// The filter's rows and border columns; a row narrower than 5 samples is copied.
template <typename T, typename Filter>
void filter_plane(const img::img_descriptor& dst, const img::img_descriptor& src, const Filter& filter) noexcept
{
    int end_row = 0;
    const int first_row = top_border<T>(end_row, dst, src);
    const int32_t width = dst.width;
    for (int32_t y = first_row; y < end_row; ++y) {
        if (width < 5) {
            copy_row<T>(dst, src, y);
            continue;
        }
        const row_window<T> r = {sample_row<T>(src, y - 2), sample_row<T>(src, y - 1), sample_row<T>(src, y),
                                 sample_row<T>(src, y + 1), sample_row<T>(src, y + 2)};
        T* out = sample_row<T>(dst, y);
        out[0] = r[2][0];
        out[1] = r[2][1];
        for (int32_t x = 2; x < width - 2; ++x)
            out[x] = filter(r, x);
        out[width - 2] = r[2][width - 2];
        out[width - 1] = r[2][width - 1];
    }
    bottom_border<T>(dst, src);
}

struct luma_filter_8
{
    sharpness_curve c;

    uint8_t operator()(const row_window<uint8_t>& r, int32_t x) const noexcept
    {
        const int32_t v = r[2][x];
        const int32_t e = edge_measure(r, x, 255);
        const int32_t total = window_sum(r, x);
        int32_t out = v;
        if (c.g != 0) {
            const int32_t k = std::clamp(c.o + (c.g * (255 - e)) / 64, 0, 255);
            const int32_t mean = (total + 12) / 25;
            out = (mean * k + (255 - k) * v) / 255;
        }
        if (c.a != 0) {
            const int32_t boosted = std::clamp((c.a * out - c.b * total) >> 12, 0, 255);
            out = (boosted * e + (255 - e) * out) / 255;
        }
        return static_cast<uint8_t>(std::clamp(out, 0, 255));
    }
};

struct luma_filter_16
{
    sharpness_curve_f c;

    uint16_t operator()(const row_window<uint16_t>& r, int32_t x) const noexcept
    {
        const float v = r[2][x];
        const float e = static_cast<float>(edge_measure(r, x, 65535)) / 65535.f;
        const float total = static_cast<float>(window_sum(r, x));
        float out = v;
        if (c.gf != 0.f) {
            const float k = std::clamp((1.f - e) * c.gf + c.of, 0.f, 1.f);
            out = (total / 25.f) * k + (1.f - k) * v;
        }
        if (c.af != 0.f) {
            const float boosted = std::clamp(out * c.af - total * c.bf, 0.f, 65535.f);
            out = boosted * e + (1.f - e) * out;
        }
        return static_cast<uint16_t>(std::clamp(out, 0.f, 65535.f));
    }
};

template <typename T>
struct box_mean
{
    T operator()(const row_window<T>& r, int32_t x) const noexcept { return static_cast<T>(window_sum(r, x) / 25); }
};

img::img_descriptor luma_plane(const img::img_descriptor& image) noexcept
{
    return is_planar_yuv(image.fourcc) ? get_plane_as_image(image, 0) : image;
}

template <typename T>
void box_filter(const img::img_descriptor& dst, const img::img_descriptor& src, uint32_t mono, uint32_t raw) noexcept
{
    if (copy_small_or_planar(dst, src))
        return;
    if (is_planar_yuv(src.fourcc)) {
        for (int32_t plane : {1, 2})
            filter_plane<T>(get_plane_as_image(dst, plane), get_plane_as_image(src, plane), box_mean<T>{});
    } else if (src.fourcc == mono || src.fourcc == raw) {
        filter_plane<T>(dst, src, box_mean<T>{});
    }
}

} // namespace

sharpness_curve sharpness_curve_params(int32_t denoise, int32_t sharpness) noexcept
{
    const int32_t d = std::clamp(denoise, 0, 25);
    const auto s = static_cast<int32_t>((static_cast<float>(d) / 10.f - 2.f) * 64.f);
    const int32_t q = s < 0 ? -4 : -2;
    const curve_step step = curve_step_of(sharpness);
    const int32_t c = (1 << (12 - step.shift)) * step.mantissa;
    return {(s < 0 ? s / 2 : s) + 64, (s / q + s / 8 - 16) * 4, c * step.factor, c};
}

sharpness_curve_f sharpness_curve_params_f(int32_t denoise, int32_t sharpness) noexcept
{
    const float r = static_cast<float>(std::clamp(denoise, 0, 25)) / 10.f - 2.f;
    const curve_step step = curve_step_of(sharpness);
    const auto scale = static_cast<float>(1 << step.shift);
    return {(r >= 0.f ? r : r * 0.5f) + 1.f, -(r >= 0.f ? 0.5f : 0.25f) * r - (0.25f - r * 0.125f),
            static_cast<float>(step.factor * step.mantissa) / scale, static_cast<float>(step.mantissa) / scale};
}

void sharpness_denoise_rows_8(img::img_descriptor dst, img::img_descriptor src, int32_t sharpness,
                              int32_t denoise) noexcept
{
    filter_plane<uint8_t>(dst, src, luma_filter_8{sharpness_curve_params(denoise, sharpness)});
}

void sharpness_denoise_rows_16(img::img_descriptor dst, img::img_descriptor src, int32_t sharpness,
                               int32_t denoise) noexcept
{
    filter_plane<uint16_t>(dst, src, luma_filter_16{sharpness_curve_params_f(denoise, sharpness)});
}

bool is_planar_yuv(uint32_t fourcc) noexcept
{
    return fourcc == img::make_fourcc("YU8p") || fourcc == img::make_fourcc("YUGp");
}

void filter_luma_and_chroma(img::img_descriptor dst, img::img_descriptor src, const adjustment_params& params,
                            luma_filter_fn luma, chroma_filter_fn chroma)
{
    luma(luma_plane(dst), luma_plane(src), params.sharpness, params.denoise);
    if (!is_planar_yuv(src.fourcc))
        return;
    if (params.denoise == 0)
        copy_chroma_planes(dst, src);
    else
        chroma(dst, src);
}

void sharpness_denoise_8(img::img_descriptor dst, img::img_descriptor src, const adjustment_params& params)
{
    filter_luma_and_chroma(dst, src, params, sharpness_denoise_rows_8, box_filter_5x5_8);
}

void sharpness_denoise_16(img::img_descriptor dst, img::img_descriptor src, const adjustment_params& params)
{
    filter_luma_and_chroma(dst, src, params, sharpness_denoise_rows_16, box_filter_5x5_16);
}

void box_filter_5x5_8(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    box_filter<uint8_t>(dst, src, img::make_fourcc("Y800"), img::make_fourcc("RAW1"));
}

void box_filter_5x5_16(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    box_filter<uint16_t>(dst, src, img::make_fourcc("Y16 "), img::make_fourcc("RAW2"));
}

int filter_rows_top_border_8(int& end_row, img::img_descriptor dst, img::img_descriptor src) noexcept
{
    return top_border<uint8_t>(end_row, dst, src);
}

int filter_rows_top_border_16(int& end_row, img::img_descriptor dst, img::img_descriptor src) noexcept
{
    return top_border<uint16_t>(end_row, dst, src);
}

void copy_bottom_border_rows_8(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    bottom_border<uint8_t>(dst, src);
}

void copy_bottom_border_rows_16(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    bottom_border<uint16_t>(dst, src);
}

bool copy_small_or_planar(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    if (dst.width > 4)
        return false;
    if (is_planar_yuv(src.fourcc))
        copy_chroma_planes(dst, src);
    else
        img::copy_image_if_same_format(dst, src);
    return true;
}

void copy_chroma_planes(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    const size_t row_bytes =
        static_cast<size_t>(dst.width) * (src.fourcc == img::make_fourcc("YUGp") ? 2 : 1);
    for (int32_t plane : {1, 2}) {
        const img::img_plane& to = dst.planes[static_cast<size_t>(plane)];
        const img::img_plane& from = src.planes[static_cast<size_t>(plane)];
        for (int32_t y = 0; y < dst.height; ++y)
            std::memcpy(to.data + static_cast<ptrdiff_t>(y) * to.pitch,
                        from.data + static_cast<ptrdiff_t>(y) * from.pitch, row_bytes);
    }
}

} // namespace pixel_convert
