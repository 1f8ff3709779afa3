#pragma once

#include "img/img_type.h"
#include "img/pixel_format_info.h"

#include <array>
#include <cstdint>

namespace img {

struct img_plane
{
    uint8_t* data = nullptr;
    int32_t pitch = 0; // bytes from one row to the next
    int32_t reserved = 0;
};

// A view of one image; it never owns the pixels.
struct img_descriptor
{
    uint32_t fourcc = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t data_size = 0;
    uint32_t flags = 0;
    int32_t plane_count = 0; // planes of a planar FourCC, 0 for single-plane ones
    std::array<img_plane, max_plane_count> planes{};
};

img_descriptor make_img_descriptor(uint32_t fourcc, int32_t width, int32_t height, int32_t data_size, uint32_t flags,
                                   uint8_t* data, int32_t pitch) noexcept;

// The type of the descriptor's format and dimensions; its stored data size is not used.
img_type img_type_of(const img_descriptor& image) noexcept;

// Lays a descriptor of the given type over a caller-owned block of at least type.size bytes.
img_descriptor allocate_image(const img_type& type, uint8_t* block) noexcept;

} // namespace img
