#pragma once

#include <pixel_convert/conversion_entry.h>
#include <pixel_convert/transform_params.h>

#include <img/fourcc.h>
#include <img/img_descriptor.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace pixel_convert_test {

constexpr uint8_t guard_byte = 0xA5;

uint32_t fourcc(std::string_view name);

inline img::img_type type_of(std::string_view name, int32_t width, int32_t height)
{
    return {fourcc(name), width, height};
}

// An image in its own buffer; each row is followed by `padding` guard bytes, and the buffer by one more row
// of them, so a conversion that writes past its line shows.
class test_image
{
public:
    test_image(std::string_view fourcc_name, int32_t width, int32_t height, int32_t padding = 0);

    img::img_descriptor descriptor();
    img::img_type type() const;
    int32_t line_bytes() const { return line_bytes_; }
    uint8_t* row(int32_t y) { return bytes_.data() + static_cast<size_t>(y) * pitch_; }
    std::span<const uint8_t> line(int32_t y) const;
    // True when every byte outside the lines still holds the guard value.
    bool guard_intact() const;

    // Pixels of the interleaved 8-bit colour formats: blue, green, red (and alpha 255 for "BGR4").
    void fill_bgr(std::initializer_list<std::initializer_list<uint8_t>> pixels_bgr);
    void set_bgr(int32_t x, int32_t y, uint8_t b, uint8_t g, uint8_t r, uint8_t a = 255);
    // Every channel (and the alpha of "BGR4") a different ramp over columns and rows.
    void fill_ramps();
    void set_u16(int32_t x, int32_t y, int sample, uint16_t value); // sample index within the pixel
    uint16_t u16(int32_t x, int32_t y, int sample = 0) const;

private:
    uint32_t fourcc_;
    int32_t width_;
    int32_t height_;
    int32_t line_bytes_;
    int32_t pitch_;
    int32_t bytes_per_pixel_;
    std::vector<uint8_t> bytes_;
};

// The kernel tables under test, in registry order.
std::span<const pixel_convert::table_getter> kernel_tables();

// The row of the kernel tables for the pair at that size, or null.
const pixel_convert::conversion_entry* find_row(uint32_t dst, uint32_t src, int32_t width, int32_t height);

// Converts through the table row for the pair; false when no row serves it.
bool convert(test_image& dst, test_image& src);

std::vector<uint8_t> bytes(std::initializer_list<int> values);

// White-balance settings of an adjustment kernel, gains in the order red, green on red rows, blue, green on blue rows.
pixel_convert::adjustment_params whitebalance(bool enable, float red, float green_red, float blue, float green_blue);

// The line bytes of row y.
std::vector<uint8_t> line_of(const test_image& image, int32_t y);

} // namespace pixel_convert_test
