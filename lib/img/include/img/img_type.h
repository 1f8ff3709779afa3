#pragma once

#include <cstdint>

namespace img {

// A pixel format with its dimensions; the key of every lookup by image layout.
struct img_type
{
    uint32_t fourcc = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t size = 0; // bytes, by the size rule of image_size_for_fourcc

    constexpr img_type() noexcept = default;
    // The size follows from the format and dimensions.
    img_type(uint32_t fourcc, int32_t width, int32_t height) noexcept;

    friend constexpr bool operator==(const img_type&, const img_type&) noexcept = default;
};

// Equality by format and dimensions, ignoring the stored size.
constexpr bool same_format_and_dimensions(const img_type& a, const img_type& b) noexcept
{
    return a.fourcc == b.fourcc && a.width == b.width && a.height == b.height;
}

} // namespace img
