/*
 * Builds zero-filled test images from a four-character format name and detects writes that land
 * outside their lines. The constructor fixes row size, row count and pitch for each plane, and the
 * accessors, the random fill and the guard check work from those numbers. Tests pass descriptor()
 * to a converter, read the result through row() or line(), and then ask guard_intact(). The
 * descriptor holds raw pointers into the plane vectors, so the image has to outlive it.
 */
#pragma once

#include "conversion_test_support.h"

#include <img/img_type.h>
#include <img/pixel_format_info.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace pixel_convert_test {

// An image of any layout, each plane in its own buffer whose rows are followed by guard bytes, as is the plane.
// Without the guard row a plane's buffer ends with its last line, so a sanitizer sees any read past it.
class image_buffer
{
public:
    image_buffer(std::string_view name, int32_t width, int32_t height, int32_t padding = 3, bool guard_row = true)
        : fourcc_(fourcc(name)), width_(width), height_(height)
    {
        const auto info = img::img_descriptor_for_fourcc(fourcc_);
        const int count = std::max(info.plane_count, 1);
        for (int p = 0; p < count; ++p) {
            plane_buffer plane;
            plane.row_bytes = count == 1 ? img::line_bytes(fourcc_, width) : img::plane_line_bytes(fourcc_, width, p);
            // The division rounds down: a height of 5 with a divisor of 2 gives the plane 2 rows.
            plane.rows = count == 1 ? height : height / info.planes[p].vertical_divisor;
            plane.pitch = plane.row_bytes + padding + 8 * p; // every plane its own pitch
            // With 10 bytes per row, a padding of 3 and 4 rows, the pitch is 13. The guard row
            // brings the buffer to 65 bytes; without it the size is 3 x 13 + 10 = 49, ending on
            // the last line byte.
            const int64_t size = guard_row ? int64_t{plane.pitch} * (plane.rows + 1)
                                           : int64_t{plane.pitch} * std::max(plane.rows - 1, 0) + plane.row_bytes;
            plane.bytes.assign(static_cast<size_t>(size), guard_byte);
            for (int32_t y = 0; y < plane.rows; ++y)
                std::fill_n(plane.bytes.data() + static_cast<size_t>(y) * plane.pitch, plane.row_bytes, uint8_t{0});
            planes_.push_back(std::move(plane));
        }
    }

    img::img_descriptor descriptor()
    {
        img::img_descriptor image = img::make_img_descriptor(fourcc_, width_, height_, 0, 0, planes_[0].bytes.data(),
                                                             planes_[0].pitch);
        if (planes_.size() > 1) {
            image.plane_count = static_cast<int32_t>(planes_.size());
            for (size_t p = 0; p < planes_.size(); ++p)
                image.planes[p] = {planes_[p].bytes.data(), planes_[p].pitch};
        }
        return image;
    }

    uint8_t* row(int plane, int32_t y) { return planes_[plane].bytes.data() + static_cast<size_t>(y) * planes_[plane].pitch; }
    std::vector<uint8_t> line(int plane, int32_t y)
    {
        return {row(plane, y), row(plane, y) + planes_[plane].row_bytes};
    }
    void set_line(int plane, int32_t y, const std::vector<uint8_t>& values)
    {
        // A wrong size fails the test but leaves only this function, so the line keeps its old
        // bytes while the caller runs on.
        ASSERT_EQ(values.size(), static_cast<size_t>(planes_[plane].row_bytes));
        std::copy(values.begin(), values.end(), row(plane, y));
    }
    // Every line of every plane from a seeded generator.
    void fill_random(uint32_t seed)
    {
        // The standard fixes this generator's sequence, so a seed reproduces the same image; each
        // byte uses up one draw and keeps its low 8 bits.
        std::mt19937 random(seed);
        for (size_t p = 0; p < planes_.size(); ++p)
            for (int32_t y = 0; y < planes_[p].rows; ++y)
                for (int32_t i = 0; i < planes_[p].row_bytes; ++i)
                    row(static_cast<int>(p), y)[i] = static_cast<uint8_t>(random());
    }
    bool guard_intact() const
    {
        for (const auto& plane : planes_)
            for (size_t i = 0; i < plane.bytes.size(); ++i) {
                // The quotient is the row and the remainder the column. At pitch 13 with 10 line
                // bytes, index 36 is row 2, column 10, the first guard byte of that row.
                const bool in_line = static_cast<int32_t>(i / plane.pitch) < plane.rows &&
                                     static_cast<int32_t>(i % plane.pitch) < plane.row_bytes;
                if (!in_line && plane.bytes[i] != guard_byte)
                    return false;
            }
        return true;
    }
    int plane_count() const { return static_cast<int>(planes_.size()); }
    int32_t plane_rows(int plane) const { return planes_[plane].rows; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    uint32_t code() const { return fourcc_; }

private:
    struct plane_buffer
    {
        int32_t row_bytes = 0;
        int32_t rows = 0;
        int32_t pitch = 0;
        std::vector<uint8_t> bytes;
    };
    uint32_t fourcc_;
    int32_t width_;
    int32_t height_;
    std::vector<plane_buffer> planes_;
};

inline std::string name_of(uint32_t code)
{
    // The explicit length keeps a trailing blank, as in "Y16 ", and does without a terminator.
    return std::string(reinterpret_cast<const char*>(&code), 4);
}

inline img::img_type type_of(const image_buffer& image)
{
    return img::img_type(image.code(), image.width(), image.height());
}

} // namespace pixel_convert_test
