#pragma once
#include <img/img_descriptor.h>

#include <cstdint>

namespace VirtualCamera {

// Moves the image's origin right by dx pixels and down by dy rows, shrinking it accordingly; an image without
// data, size or format, or a negative shift, stays as it is.
void shift_image_region(img::img_descriptor& image, int32_t dx, int32_t dy) noexcept;

// Places src at (offset_x, offset_y) in dst: a positive offset moves the picture right or down in dst, a negative
// one cuts off src's left or top part; both are then cut to their common size.
void apply_image_offsets(img::img_descriptor& src, img::img_descriptor& dst, int32_t offset_x,
                         int32_t offset_y) noexcept;

// Writes over every byte of whole's rows (pitch included) that lies outside `covered`, a region of whole's memory as
// apply_image_offsets leaves it: the pixels the offsets uncover become the format's black (`black_of`), the line
// padding zero. Covered rows count as written up to their last whole byte. A region without pixels leaves nothing
// covered.
void fill_uncovered(const img::img_descriptor& whole, const img::img_descriptor& covered) noexcept;

} // namespace VirtualCamera
