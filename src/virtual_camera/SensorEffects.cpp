#include "virtual_camera/SensorEffects.h"

#include "virtual_camera/vignette/apply_ffc.h"

#include <img/image_copy.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace VirtualCamera::effects {
namespace {

constexpr int bytes_per_pixel = 3;

uint8_t* row(const img::img_descriptor& image, int32_t y) noexcept
{
    return image.planes[0].data + static_cast<std::ptrdiff_t>(y) * image.planes[0].pitch;
}

bool is_usable(const img::img_descriptor& image) noexcept
{
    return image.planes[0].data != nullptr && image.width > 0 && image.height > 0;
}

template <typename ChannelFn>
void for_each_channel(const img::img_descriptor& image, ChannelFn&& fn) noexcept
{
    if (!is_usable(image))
        return;
    const auto row_bytes = static_cast<std::size_t>(image.width) * bytes_per_pixel;
    for (int32_t y = 0; y < image.height; ++y) {
        auto* p = row(image, y);
        for (std::size_t i = 0; i < row_bytes; ++i)
            p[i] = fn(p[i]);
    }
}

void swap_pixels(uint8_t* a, uint8_t* b) noexcept
{
    for (int c = 0; c < bytes_per_pixel; ++c)
        std::swap(a[c], b[c]);
}

void mirror_row(uint8_t* p, int32_t width) noexcept
{
    for (int32_t x = 0; x < width / 2; ++x)
        swap_pixels(p + x * bytes_per_pixel, p + (width - 1 - x) * bytes_per_pixel);
}

// Raw register writes can store factors below 1; those mean "no subsampling".
int32_t factor(int32_t value) noexcept
{
    return std::max(value, 1);
}

void subsample(const img::img_descriptor& src, const img::img_descriptor& dst, int32_t fx, int32_t fy) noexcept
{
    const int32_t kept_width = dst.width / fx;
    const int32_t kept_height = dst.height / fy;
    const auto row_bytes = static_cast<std::size_t>(dst.width) * bytes_per_pixel;
    for (int32_t j = 0; j < dst.height; ++j) {
        auto* out = row(dst, j);
        if (j >= kept_height) {
            std::memset(out, 0, row_bytes);
            continue;
        }
        const auto* in = row(src, j * fy);
        for (int32_t i = 0; i < kept_width; ++i)
            std::memcpy(out + i * bytes_per_pixel, in + static_cast<std::ptrdiff_t>(i) * fx * bytes_per_pixel,
                        bytes_per_pixel);
        std::memset(out + kept_width * bytes_per_pixel, 0, row_bytes - kept_width * bytes_per_pixel);
    }
}

} // namespace

uint8_t saturate(double value) noexcept
{
    if (!(value > 0.0)) // also NaN
        return 0;
    return static_cast<uint8_t>(std::min(value, 255.0));
}

void flip_image(const img::img_descriptor& image, bool reverse_x, bool reverse_y) noexcept
{
    if (!is_usable(image) || (!reverse_x && !reverse_y))
        return;
    const int32_t w = image.width;
    const int32_t h = image.height;
    if (!reverse_y) {
        for (int32_t y = 0; y < h; ++y)
            mirror_row(row(image, y), w);
        return;
    }
    const auto row_bytes = static_cast<std::size_t>(w) * bytes_per_pixel;
    for (int32_t y = 0; y < h / 2; ++y) {
        auto* top = row(image, y);
        auto* bottom = row(image, h - 1 - y);
        if (reverse_x) {
            for (int32_t x = 0; x < w; ++x)
                swap_pixels(top + x * bytes_per_pixel, bottom + (w - 1 - x) * bytes_per_pixel);
        } else {
            std::swap_ranges(top, top + row_bytes, bottom);
        }
    }
    if (reverse_x && h % 2 == 1)
        mirror_row(row(image, h / 2), w);
}

void add_black_level(const img::img_descriptor& image, int32_t black_level) noexcept
{
    for_each_channel(image, [black_level](uint8_t v) { return saturate(static_cast<double>(v) + black_level); });
}

channel_lut make_gamma_lut(double gamma) noexcept
{
    channel_lut lut{};
    for (int i = 0; i < 256; ++i)
        lut[static_cast<std::size_t>(i)] = saturate(255.0 * std::pow(i / 255.0, gamma));
    return lut;
}

void apply_channel_lut(const img::img_descriptor& image, const channel_lut& lut) noexcept
{
    for_each_channel(image, [&lut](uint8_t v) { return lut[v]; });
}

void apply_gain(const img::img_descriptor& image, double gain_db) noexcept
{
    const double f = std::pow(10.0, gain_db / 20.0);
    for_each_channel(image, [f](uint8_t v) { return saturate(v * f); });
}

void resample_binning_decimation(const device_properties& properties, const img::img_descriptor& src,
                                 const img::img_descriptor& dst) noexcept
{
    if (!is_usable(src) || !is_usable(dst) || src.width != dst.width || src.height != dst.height)
        return;
    const int32_t dx = factor(properties.DecimationHorizontal);
    const int32_t dy = factor(properties.DecimationVertical);
    const int32_t bx = factor(properties.BinningHorizontal);
    const int32_t by = factor(properties.BinningVertical);
    if (dx > 1 || dy > 1)
        subsample(src, dst, dx, dy);
    else if (bx > 1 || by > 1)
        subsample(src, dst, bx, by);
    else
        img::copy_image_if_same_format(dst, src);
}

void apply_effects(const device_properties& properties, const img::img_descriptor& image,
                   const img_filter::filter::ffc::ffc_context* vignette) noexcept
{
    flip_image(image, properties.ReverseX, properties.ReverseY);
    if (properties.VignetteEnable && vignette != nullptr)
        img_filter::filter::ffc::apply_ffc(vignette, image);
    if (properties.BlackLevel != 0)
        add_black_level(image, properties.BlackLevel);
    if (properties.Gamma != 1.0)
        apply_channel_lut(image, make_gamma_lut(properties.Gamma));
    if (properties.Gain != 0.0)
        apply_gain(image, properties.Gain);
}

} // namespace VirtualCamera::effects
