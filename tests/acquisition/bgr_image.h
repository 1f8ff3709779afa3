/*
 * Holds rows of three-byte pixels without padding between them, and lends them to the image
 * library through a descriptor.
 */
#pragma once
#include <img/fourcc.h>
#include <img/img_descriptor.h>

#include <array>
#include <cstdint>
#include <vector>

// A small BGR24 test image that owns its pixels.
struct bgr_image
{
    int32_t width;
    int32_t height;
    std::vector<uint8_t> bytes;

    bgr_image(int32_t w, int32_t h, uint8_t fill = 0)
        : width(w), height(h), bytes(static_cast<std::size_t>(w * h * 3), fill)
    {
    }

    // The descriptor is given a pointer into the vector, so the image must outlive it and the
    // vector must not be resized meanwhile.
    img::img_descriptor view()
    {
        return img::make_img_descriptor(img::make_fourcc("BGR3"), width, height, static_cast<int32_t>(bytes.size()),
                                        0, bytes.data(), width * 3);
    }

    // Coordinates are not checked. In an image 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 3
    // = 27.
    uint8_t* pixel(int32_t x, int32_t y) { return bytes.data() + (y * width + x) * 3; }

    // Every pixel holds its own coordinates: blue = x, green = y, red = 7.
    static bgr_image numbered(int32_t w, int32_t h)
    {
        bgr_image image{w, h};
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                auto* p = image.pixel(x, y);
                // The cast wraps at 256, so coordinates are distinct only up to 256 pixels a side.
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = 7;
            }
        return image;
    }

    std::array<uint8_t, 3> at(int32_t x, int32_t y) { return {pixel(x, y)[0], pixel(x, y)[1], pixel(x, y)[2]}; }
};
