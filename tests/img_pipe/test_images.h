#pragma once

#include "fourcc_list.h"

#include <img/img_descriptor.h>
#include <img/pixel_format_info.h>

#include <cstdint>
#include <vector>

// An image that owns its pixels, filled with a byte pattern that differs from pixel to pixel.
struct owned_image
{
    std::vector<uint8_t> bytes;
    img::img_descriptor desc;

    owned_image(const char* fourcc, int32_t width, int32_t height, uint8_t seed = 0)
    {
        const img::img_type type{fcc(fourcc), width, height};
        bytes.resize(static_cast<size_t>(type.size));
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
        desc = img::allocate_image(type, bytes.data());
    }
    owned_image(const owned_image&) = delete;
    owned_image& operator=(const owned_image&) = delete;
};
