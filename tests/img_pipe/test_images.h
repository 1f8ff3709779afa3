#pragma once

#include "fourcc_list.h"

#include <img/img_descriptor.h>
#include <img/pixel_format_info.h>

#include <algorithm>
#include <cstddef>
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

// A single-plane image in a buffer of its own whose rows lie `padding` bytes apart beyond the line, top-down or
// bottom-up (the descriptor then points at the last row of the buffer, with a negative pitch).
struct pitched_image
{
    std::vector<uint8_t> buffer;
    img::img_descriptor desc;

    pitched_image(const char* fourcc, int32_t width, int32_t height, int32_t padding, bool bottom_up, uint8_t seed)
    {
        const int32_t line = img::line_bytes(fcc(fourcc), width);
        const int32_t stride = line + padding;
        buffer.resize(static_cast<size_t>(stride) * static_cast<size_t>(height));
        for (size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = static_cast<uint8_t>(seed + i * 13 + i / 249);
        const size_t last_row = static_cast<size_t>(stride) * static_cast<size_t>(height - 1);
        uint8_t* first = buffer.data() + (bottom_up ? last_row : 0);
        desc = img::make_img_descriptor(fcc(fourcc), width, height, stride * height, 0, first,
                                        bottom_up ? -stride : stride);
    }
    pitched_image(const pitched_image&) = delete;
    pitched_image& operator=(const pitched_image&) = delete;

    std::vector<uint8_t> row(int32_t y) const
    {
        const uint8_t* start = desc.planes[0].data + static_cast<ptrdiff_t>(y) * desc.planes[0].pitch;
        return {start, start + img::line_bytes(desc.fourcc, desc.width)};
    }

    void set_row(int32_t y, const std::vector<uint8_t>& bytes)
    {
        std::copy(bytes.begin(), bytes.end(), desc.planes[0].data + static_cast<ptrdiff_t>(y) * desc.planes[0].pitch);
    }

    // The bytes between the lines, which no conversion may write.
    std::vector<uint8_t> padding() const
    {
        std::vector<uint8_t> bytes;
        const auto line = static_cast<size_t>(img::line_bytes(desc.fourcc, desc.width));
        const size_t stride = buffer.size() / static_cast<size_t>(desc.height);
        for (size_t i = 0; i < buffer.size(); ++i)
            if (i % stride >= line)
                bytes.push_back(buffer[i]);
        return bytes;
    }
};
