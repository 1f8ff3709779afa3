#pragma once

#include <array>
#include <cstdint>

namespace img {

// One plane of a planar layout.
struct plane_info
{
    uint32_t fourcc = 0;
    int32_t bits_per_pixel = 0;
    int32_t horizontal_divisor = 1;
    int32_t vertical_divisor = 1;

    friend constexpr bool operator==(const plane_info&, const plane_info&) noexcept = default;
};

inline constexpr int max_plane_count = 4;

// How one FourCC lays out its pixels.
struct pixel_format_info
{
    int32_t bits_per_pixel = -1; // -1: a FourCC the table lacks
    bool is_mono = false;
    bool is_yuv = false;
    bool is_float = false;
    bool is_hsv = false;
    bool is_polarization = false;
    bool is_pwl = false;
    int32_t width_multiple = 1;  // pixels of one packed group
    int32_t height_multiple = 1; // rows that belong together
    int32_t plane_count = 1;
    std::array<plane_info, max_plane_count> planes{};

    friend constexpr bool operator==(const pixel_format_info&, const pixel_format_info&) noexcept = default;
};

pixel_format_info img_descriptor_for_fourcc(uint32_t fourcc) noexcept;

int32_t bits_per_pixel(uint32_t fourcc) noexcept;
int32_t plane_count(uint32_t fourcc) noexcept;
bool is_planar(uint32_t fourcc) noexcept;

// Line and size rules; results are 32-bit, divisions truncate.
int32_t line_bits(uint32_t fourcc, int32_t width) noexcept;
int32_t line_bytes(uint32_t fourcc, int32_t width) noexcept;
int32_t image_size_for_fourcc(uint32_t fourcc, int32_t width, int32_t height) noexcept;
int32_t plane_line_bytes(uint32_t fourcc, int32_t width, int plane) noexcept;
int32_t plane_size(uint32_t fourcc, int32_t width, int32_t height, int plane) noexcept;

} // namespace img
