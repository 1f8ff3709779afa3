#pragma once

#include "img/pixel_format_info.h"

#include <cstdint>

// The line and size rules in 64 bits, for callers that must not overflow on the way.
namespace img::layout {

int64_t line_bits(const pixel_format_info& info, int64_t width) noexcept;
int64_t line_bytes(const pixel_format_info& info, int64_t width) noexcept;
int64_t plane_row_bytes(const plane_info& plane, int64_t width) noexcept;
int64_t image_bytes(uint32_t fourcc, int64_t width, int64_t height) noexcept;

} // namespace img::layout
