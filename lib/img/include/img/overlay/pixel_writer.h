#pragma once

#include <cstdint>

namespace img_overlay {

// Draws into one image layout without converting it: a colour becomes the layout's native value once, then pixels
// of a row are stored one at a time or as a run. Only the bits of the pixels written change.
struct pixel_writer
{
    uint32_t (*native)(uint32_t colour) noexcept;
    bool (*drawn)(uint32_t value) noexcept;
    // Stores the value into pixel column x of the row starting at row.
    void (*store)(uint8_t* row, int32_t x, uint32_t value) noexcept;
    // Stores the value into count consecutive pixels from column x.
    void (*fill)(uint8_t* row, int32_t x, int32_t count, uint32_t value) noexcept;
    int32_t group_pixels; // pixels that share one packed group
    int32_t group_bytes;
};

// The writer of a FourCC, or nullptr for a layout that cannot be drawn into.
const pixel_writer* find_pixel_writer(uint32_t fourcc) noexcept;

// Columns whose whole packed group lies inside a row of the image's line bytes.
int32_t drawable_width(const pixel_writer& writer, uint32_t fourcc, int32_t width) noexcept;

} // namespace img_overlay
