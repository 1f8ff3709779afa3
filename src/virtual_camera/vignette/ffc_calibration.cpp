/*
 * Builds correction contexts from a measured flat image, optionally with a dark image. The mean
 * level is computed first, then each pixel's gain is that mean divided by the pixel's own level,
 * so dim pixels are raised and bright ones lowered toward the mean. With a dark image, both steps
 * work on flat minus dark, and a copy of the dark plane goes into the context.
 */
#include "virtual_camera/vignette/ffc_calibration.h"

#include <img/image_copy.h>
#include <img/pixel_format_info.h>

#include <algorithm>

namespace img_filter::filter::ffc {
namespace {

constexpr float minimum_flat_level = 0.01f; // keeps the gain free of division by zero

bool is_float_plane(const img::img_descriptor& plane) noexcept
{
    const auto info = img::img_descriptor_for_fourcc(plane.fourcc);
    return info.is_float && info.bits_per_pixel == 32 && info.plane_count == 1 && plane.width > 0 &&
           plane.height > 0 && plane.planes[0].data != nullptr;
}

// Summing each row apart keeps the running sums smaller, so fewer low bits are lost than by adding
// every sample to one large float.
template <typename Sample>
float mean_of(int32_t width, int32_t height, Sample sample) noexcept
{
    if (width <= 0 || height <= 0)
        return 0.0f;
    float total = 0.0f;
    for (int32_t y = 0; y < height; ++y)
    {
        float row_sum = 0.0f;
        for (int32_t x = 0; x < width; ++x)
            row_sum += sample(x, y);
        total += row_sum;
    }
    // The sides are converted before they are multiplied: 50000 x 50000 would overflow a 32-bit
    // integer.
    return total / (static_cast<float>(width) * static_cast<float>(height));
}

// With mean 0.5, a level of 0.25 gets gain 2. A level of 0, or a negative one where dark exceeds
// flat, is raised to 0.01 and gets gain 50.
template <typename Level>
float_plane gain_plane(int32_t width, int32_t height, float mean, Level level)
{
    auto gain = make_float_plane(width, height);
    for (int32_t y = 0; y < height; ++y)
    {
        float* row = float_row(gain.image, y);
        for (int32_t x = 0; x < width; ++x)
            row[x] = mean / std::max(level(x, y), minimum_flat_level);
    }
    return gain;
}

} // namespace

float plane_mean(const img::img_descriptor& plane) noexcept
{
    if (plane.planes[0].data == nullptr)
        return 0.0f;
    return mean_of(plane.width, plane.height, [&](int32_t x, int32_t y) { return float_row(plane, y)[x]; });
}

float plane_difference_mean(const img::img_descriptor& minuend, const img::img_descriptor& subtrahend) noexcept
{
    if (minuend.planes[0].data == nullptr || subtrahend.planes[0].data == nullptr ||
        minuend.width != subtrahend.width || minuend.height != subtrahend.height)
        return 0.0f;
    return mean_of(minuend.width, minuend.height,
                   [&](int32_t x, int32_t y) { return float_row(minuend, y)[x] - float_row(subtrahend, y)[x]; });
}

ffc_context_ptr make_ffc_context_from_flat(const img::img_descriptor& flat)
{
    if (!is_float_plane(flat))
        return nullptr;
    const auto level = [&](int32_t x, int32_t y) { return float_row(flat, y)[x]; };
    // The empty second plane means no dark level, which makes the context prepare the doubled
    // gains for the row kernels.
    return std::make_shared<const ffc_context>(gain_plane(flat.width, flat.height, plane_mean(flat), level),
                                               float_plane{});
}

ffc_context_ptr make_ffc_context_from_flat_and_dark(const img::img_descriptor& flat, const img::img_descriptor& dark)
{
    if (!is_float_plane(flat) || !is_float_plane(dark) || flat.width != dark.width || flat.height != dark.height)
        return nullptr;
    const auto level = [&](int32_t x, int32_t y) { return float_row(flat, y)[x] - float_row(dark, y)[x]; };
    auto gain = gain_plane(flat.width, flat.height, plane_difference_mean(flat, dark), level);
    // Allocated with dark's own fourcc so that the formats match for the copy below. The context
    // then owns its dark level and does not depend on the caller's image staying alive.
    auto dark_copy = make_float_plane(dark.width, dark.height, dark.fourcc);
    img::copy_image_if_same_format(dark_copy.image, dark);
    return std::make_shared<const ffc_context>(std::move(gain), std::move(dark_copy));
}

} // namespace img_filter::filter::ffc
