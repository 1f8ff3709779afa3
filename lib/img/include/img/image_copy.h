#pragma once

#include "img/img_descriptor.h"

#include <cstdint>

namespace img {

// Copies src into dst when both have the same FourCC, width and height; otherwise does nothing.
void copy_image_if_same_format(const img_descriptor& dst, const img_descriptor& src) noexcept;

// Copies the rows of one plane; a negative row count writes the rows bottom-up (vertical flip).
void copy_plane_rows(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t rows,
                     int32_t row_bytes) noexcept;

void fill_image(const img_descriptor& image, uint8_t value) noexcept;
void clear_image(const img_descriptor& image) noexcept;

} // namespace img
