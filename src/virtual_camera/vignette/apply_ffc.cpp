#include "virtual_camera/vignette/apply_ffc.h"

#include "virtual_camera/vignette/pixel_value_conversion.h"

#include <img/fourcc.h>

#include <algorithm>
#include <array>
#include <cstddef>

namespace img_filter::filter::ffc {
namespace {

struct corrected_layout
{
    uint32_t fourcc;
    int bytes_per_pixel;
    int corrected_channels;
};

constexpr std::array<corrected_layout, 3> corrected_layouts = {{
    {img::make_fourcc("Y800"), 1, 1},
    {img::make_fourcc("BGR3"), 3, 3},
    {img::make_fourcc("BGR4"), 4, 3},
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
        auto* pixel = image.planes[0].data + static_cast<std::ptrdiff_t>(y) * image.planes[0].pitch;
        const float* gain = float_row(context->gain(), y);
        const float* dark = with_dark ? float_row(context->dark(), y) : nullptr;
        for (int32_t x = 0; x < image.width; ++x, pixel += layout->bytes_per_pixel)
        {
            const float offset = dark != nullptr ? dark[x] : 0.0f;
            for (int c = 0; c < layout->corrected_channels; ++c)
                pixel[c] = round_to_u8((static_cast<float>(pixel[c]) - offset) * gain[x]);
        }
    }
}

} // namespace img_filter::filter::ffc
