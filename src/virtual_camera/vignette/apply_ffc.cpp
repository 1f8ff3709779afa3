#include "virtual_camera/vignette/apply_ffc.h"

#include "virtual_camera/vignette/ffc_rows.h"
#include "virtual_camera/vignette/pixel_value_conversion.h"

#include <img/fourcc.h>

#include <algorithm>
#include <array>
#include <cstddef>

namespace img_filter::filter::ffc {
namespace {

using correction_row = void (*)(const uint8_t*, uint8_t*, const float*, int32_t) noexcept;

struct corrected_layout
{
    uint32_t fourcc;
    int bytes_per_pixel;
    int corrected_channels;
    correction_row row; // the whole-row kernel without dark plane, where one exists
};

constexpr std::array<corrected_layout, 3> corrected_layouts = {{
    {img::make_fourcc("Y800"), 1, 1, correct_row_mono},
    {img::make_fourcc("BGR3"), 3, 3, correct_row_bgr},
    {img::make_fourcc("BGR4"), 4, 3, nullptr},
}};

const corrected_layout* find_layout(uint32_t fourcc) noexcept
{
    const auto it = std::ranges::find(corrected_layouts, fourcc, &corrected_layout::fourcc);
    return it == corrected_layouts.end() ? nullptr : &*it;
}

bool covers(const img::img_descriptor& plane, const img::img_descriptor& image) noexcept
{
    return plane.planes[0].data != nullptr && plane.width >= image.width && plane.height >= image.height;
}

void correct_row_generic(const corrected_layout& layout, uint8_t* pixel, const float* gain, int32_t width) noexcept
{
    for (int32_t x = 0; x < width; ++x, pixel += layout.bytes_per_pixel)
        for (int c = 0; c < layout.corrected_channels; ++c)
            pixel[c] = round_to_u8(static_cast<float>(pixel[c]) * gain[x]);
}

void correct_row_with_dark(const corrected_layout& layout, uint8_t* pixel, const float* gain, const float* dark,
                           int32_t width) noexcept
{
    for (int32_t x = 0; x < width; ++x, pixel += layout.bytes_per_pixel)
        for (int c = 0; c < layout.corrected_channels; ++c)
            pixel[c] = round_to_u8((static_cast<float>(pixel[c]) - dark[x]) * gain[x]);
}

} // namespace

void apply_ffc(const ffc_context* context, const img::img_descriptor& image) noexcept
{
    const auto* layout = find_layout(image.fourcc);
    if (context == nullptr || layout == nullptr || image.planes[0].data == nullptr)
        return;
    const bool with_dark = context->has_dark();
    // Reading past a smaller plane would be reading foreign memory.
    if (!covers(context->gain(), image) || (with_dark && !covers(context->dark(), image)))
        return;

    for (int32_t y = 0; y < image.height; ++y)
    {
        auto* pixels = image.planes[0].data + static_cast<std::ptrdiff_t>(y) * image.planes[0].pitch;
        const float* gain = float_row(context->gain(), y);
        if (with_dark)
            correct_row_with_dark(*layout, pixels, gain, float_row(context->dark(), y), image.width);
        else if (layout->row != nullptr)
            layout->row(pixels, pixels, gain, image.width);
        else
            correct_row_generic(*layout, pixels, gain, image.width);
    }
}

} // namespace img_filter::filter::ffc
