#pragma once

#include "virtual_camera/vignette/ffc_context.h"

#include <img/img_descriptor.h>

namespace img_filter::filter::ffc {

// Corrects 'Y800', 'BGR3' and 'BGR4' images in place (the fourth byte of 'BGR4' is kept); any other format, a
// missing context or planes smaller than the image leave the image unchanged.
void apply_ffc(const ffc_context* context, const img::img_descriptor& image) noexcept;

// Pixels first .. first + width - 1 of row y of a 'BGR3' image without dark plane, read from in and written to out
// (no overlap); the context's planes cover the image.
void correct_bgr24_pixels(const ffc_context& context, int32_t y, int32_t first, const uint8_t* in, uint8_t* out,
                          int32_t width) noexcept;

inline void apply_ffc(const ffc_context_ptr& context, const img::img_descriptor& image) noexcept
{
    apply_ffc(context.get(), image);
}

} // namespace img_filter::filter::ffc
