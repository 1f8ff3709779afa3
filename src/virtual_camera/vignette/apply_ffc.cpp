/*
 * Multiplies the channels of 8-bit images by a gain per pixel, after subtracting a dark level
 * where the context has one. The image's fourcc selects a layout, and the layout together with the
 * row's gains decides between a fast kernel and the plain rule. Rows without dark level pass
 * through a small buffer, because the kernels need separate input and output; rows with one are
 * corrected directly in place. Callers that already have separate buffers use correct_bgr24_pixels
 * and skip the copy.
 */
#include "virtual_camera/vignette/apply_ffc.h"

#include "virtual_camera/vignette/ffc_rows.h"

#include <img/fourcc.h>
#include <img/pixel_value_conversion.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace img_filter::filter::ffc {
namespace {

using correction_row = void (*)(const uint8_t* __restrict, uint8_t* __restrict, const float* __restrict,
                                int32_t) noexcept;

struct corrected_layout
{
    uint32_t fourcc;
    int bytes_per_pixel;
    int corrected_channels;
    correction_row row; // the whole-row kernel without dark plane, where one exists (it takes the kernel gain)
};

// The BGR4 entry has no kernel, so its rows go by the rule, which steps four bytes per pixel but
// writes three.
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

// Refers to the BGR3 entry by position, so reordering the table has to change this index too.
constexpr const corrected_layout& bgr24_layout = corrected_layouts[1];

// Pixels first .. first + width - 1 of row y, from in to out (no overlap): the layout's kernel where the row's gains
// double, the rule itself otherwise.
void correct_pixels(const ffc_context& context, const corrected_layout& layout, int32_t y, int32_t first,
                    const uint8_t* in, uint8_t* out, int32_t width) noexcept
{
    // The kernel takes the doubled gains and the rule the plain ones; swapping the planes would
    // double or halve the result. Only the gain pointer is advanced by first, since in and out
    // already point at that pixel. With a dark level neither the doubled plane nor the row flags
    // are filled, so such contexts must not get here.
    if (layout.row != nullptr && !context.row_needs_rule(y))
        layout.row(in, out, float_row(context.kernel_gain(), y) + first, width);
    else
        correct_row_by_rule(in, out, float_row(context.gain(), y) + first, width, layout.bytes_per_pixel,
                            layout.corrected_channels);
}

// The row kernels read one row and write another: in place, each part of a row is first copied aside.
void correct_row_in_place(const ffc_context& context, const corrected_layout& layout, int32_t y, uint8_t* pixels,
                          int32_t width) noexcept
{
    // The buffer holds 256 pixels of up to 4 bytes, the largest pixel size in the table. A row of
    // 600 pixels is handled as 256, 256 and 88.
    constexpr int32_t part = 256;
    std::array<uint8_t, part * 4> aside;
    for (int32_t x = 0; x < width; x += part)
    {
        const int32_t count = std::min(part, width - x);
        uint8_t* at = pixels + static_cast<std::ptrdiff_t>(x) * layout.bytes_per_pixel;
        std::memcpy(aside.data(), at, static_cast<std::size_t>(count) * layout.bytes_per_pixel);
        correct_pixels(context, layout, y, x, aside.data(), at, count);
    }
}

// All corrected channels of a pixel share one dark level and one gain: a channel of 100 with dark
// 20 and gain 1.5 becomes 120. A channel below the dark level gives 0 under a positive gain, as
// round_to_u8 clamps negatives.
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
        if (with_dark)
            correct_row_with_dark(*layout, pixels, float_row(context->gain(), y), float_row(context->dark(), y),
                                  image.width);
        else
            correct_row_in_place(*context, *layout, y, pixels, image.width);
    }
}

void correct_bgr24_pixels(const ffc_context& context, int32_t y, int32_t first, const uint8_t* in, uint8_t* out,
                          int32_t width) noexcept
{
    // Unlike apply_ffc, this checks neither the planes' size nor the absence of a dark level; both
    // are left to the caller.
    correct_pixels(context, bgr24_layout, y, first, in, out, width);
}

} // namespace img_filter::filter::ffc
