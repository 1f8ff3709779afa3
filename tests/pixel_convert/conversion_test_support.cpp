/*
 * Supplies the conversion tests with small images in guarded memory and a way to run a conversion
 * kernel by its pair of formats. A test creates a source and a destination image, fills the
 * source, lets the conversion find the first matching table row and call its kernel on both
 * descriptors, then compares lines and checks the guard bytes. The descriptors point into the
 * images' own buffers, so an image has to outlive the descriptors taken from it.
 */
#include "conversion_test_support.h"

#include <pixel_convert/portable/portable_tables.h>

#include <img/pixel_format_info.h>

#include <algorithm>
#include <cstring>

namespace pixel_convert_test {

using namespace pixel_convert::portable;

// The name needs at least four characters, as the index is not checked; a trailing space counts,
// as in "Y16 ".
uint32_t fourcc(std::string_view name)
{
    return img::make_fourcc(name[0], name[1], name[2], name[3]);
}

// The whole buffer starts as guard bytes and then just the lines are zeroed, which leaves the
// guard in the padding and the extra row. A 2 x 1 image of one-byte samples without padding has 2
// x 2 = 4 bytes, the last two of them guard. The bytes per pixel are rounded down, so the pixel
// accessors suit formats with whole-byte pixels.
test_image::test_image(std::string_view fourcc_name, int32_t width, int32_t height, int32_t padding)
    : fourcc_(fourcc(fourcc_name)), width_(width), height_(height), line_bytes_(img::line_bytes(fourcc_, width)),
      pitch_(line_bytes_ + padding), bytes_per_pixel_(img::bits_per_pixel(fourcc_) / 8),
      bytes_(static_cast<size_t>(pitch_) * (height + 1) + padding, guard_byte)
{
    for (int32_t y = 0; y < height; ++y)
        std::fill_n(row(y), line_bytes_, uint8_t{0});
}

img::img_descriptor test_image::descriptor()
{
    // The stated size covers the image rows with their padding but not the guard row behind them.
    return img::make_img_descriptor(fourcc_, width_, height_, pitch_ * height_, 0, bytes_.data(), pitch_);
}

img::img_type test_image::type() const
{
    return img::img_type(fourcc_, width_, height_);
}

std::span<const uint8_t> test_image::line(int32_t y) const
{
    return {bytes_.data() + static_cast<size_t>(y) * pitch_, static_cast<size_t>(line_bytes_)};
}

// Dividing the index by the pitch gives the row and the remainder gives the offset in it. With
// padding 0 a write past an inner line lands in the next line and is not noticed here; just one
// past the last line is.
bool test_image::guard_intact() const
{
    for (size_t i = 0; i < bytes_.size(); ++i) {
        const bool in_line = static_cast<int64_t>(i / pitch_) < height_ && static_cast<int32_t>(i % pitch_) < line_bytes_;
        if (!in_line && bytes_[i] != guard_byte)
            return false;
    }
    return true;
}

// Pixels go in row by row: in an image 3 wide, the fifth one lands at column 1 of row 1. Each
// needs at least three values, and there must be no more pixels than the image holds.
void test_image::fill_bgr(std::initializer_list<std::initializer_list<uint8_t>> pixels_bgr)
{
    int32_t i = 0;
    for (const auto& pixel : pixels_bgr) {
        const uint8_t* c = pixel.begin();
        set_bgr(i % width_, i / width_, c[0], c[1], c[2], pixel.size() > 3 ? c[3] : 255);
        ++i;
    }
}

void test_image::set_bgr(int32_t x, int32_t y, uint8_t b, uint8_t g, uint8_t r, uint8_t a)
{
    uint8_t* p = row(y) + static_cast<size_t>(x) * bytes_per_pixel_;
    p[0] = b, p[1] = g, p[2] = r;
    if (bytes_per_pixel_ == 4)
        p[3] = a;
}

void test_image::fill_ramps()
{
    // The steps differ per channel, so swapped channels or shifted rows show: pixel (1, 1) holds
    // blue 6, green 14 and red 24. The casts wrap modulo 256, so red at column 16 of row 0 is 272
    // - 256 = 16.
    for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x)
            set_bgr(x, y, static_cast<uint8_t>(x * 5 + y), static_cast<uint8_t>(x * 11 + 3 * y),
                    static_cast<uint8_t>(x * 17 + 7 * y), static_cast<uint8_t>(x));
}

void test_image::set_u16(int32_t x, int32_t y, int sample, uint16_t value)
{
    // The offset is in bytes: whole pixels first, then two bytes per sample inside the pixel.
    std::memcpy(row(y) + static_cast<size_t>(x) * bytes_per_pixel_ + 2 * sample, &value, 2);
}

uint16_t test_image::u16(int32_t x, int32_t y, int sample) const
{
    uint16_t value;
    std::memcpy(&value, bytes_.data() + static_cast<size_t>(y) * pitch_ + static_cast<size_t>(x) * bytes_per_pixel_ + 2 * sample, 2);
    return value;
}

std::span<const pixel_convert::table_getter> kernel_tables()
{
    // Static storage keeps the array alive after the return, since the span merely refers to it.
    static constexpr pixel_convert::table_getter getters[] = {
        portable_rgb64_to_bgr_table,         portable_rgb64_to_bayer16_table,      portable_rgb64_to_bayer10_table,
        portable_rgb64_to_bayer12_table,     portable_rgb64_to_bayer10_packed_table, portable_rgb64_to_bayer12_packed_table,
        portable_bgr_to_bayer8_table,        portable_bgr_to_bayer_deep_table,     portable_to_mono8_table,
        portable_bgr_to_mono_deep_table,     portable_bgr_to_yuv_packed_table,     portable_bgr_to_bgr_table,
        portable_mono16_to_mono12_packed_table, portable_mono16_to_mono10_packed_table, portable_rgb64_to_mono16_table,
    };
    return getters;
}

// The first table with a match wins, so the order of the getters matters. The returned row is used
// after the local table object is gone, so a getter must refer to storage that lasts.
const pixel_convert::conversion_entry* find_row(uint32_t dst, uint32_t src, int32_t width, int32_t height)
{
    for (auto getter : kernel_tables()) {
        const auto table = getter();
        if (auto* row = pixel_convert::find_conversion_entry(table.data(), table.size(), img::img_type(dst, width, height),
                                                             img::img_type(src, width, height)))
            return row;
    }
    return nullptr;
}

bool convert(test_image& dst, test_image& src)
{
    const auto dst_type = dst.type();
    const auto src_type = src.type();
    // Sizes are compared first because the lookup takes one size for both formats. On either
    // failure the destination stays as it was.
    if (dst_type.width != src_type.width || dst_type.height != src_type.height)
        return false;
    const auto* row = find_row(dst_type.fourcc, src_type.fourcc, src_type.width, src_type.height);
    if (row == nullptr)
        return false;
    row->fn(dst.descriptor(), src.descriptor());
    return true;
}

std::vector<uint8_t> bytes(std::initializer_list<int> values)
{
    // Values are narrowed to a byte, so 256 would become 0.
    return std::vector<uint8_t>(values.begin(), values.end());
}

std::vector<uint8_t> line_of(const test_image& image, int32_t y)
{
    // Both calls return a view of the same buffer, so the two iterators form a valid range; the
    // result is a copy that later writes to the image do not change.
    return {image.line(y).begin(), image.line(y).end()};
}

// Gains are stored unchanged, so tests can pass values beyond a kernel's range; the other
// parameters keep their defaults.
pixel_convert::adjustment_params whitebalance(bool enable, float red, float green_red, float blue, float green_blue)
{
    pixel_convert::adjustment_params p;
    p.wb_enable = enable;
    p.wb_gains[0] = red, p.wb_gains[1] = green_red, p.wb_gains[2] = blue, p.wb_gains[3] = green_blue;
    return p;
}

} // namespace pixel_convert_test
