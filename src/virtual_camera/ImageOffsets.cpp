#include "virtual_camera/ImageOffsets.h"

#include "virtual_camera/FormatBlack.h"

#include <img/pixel_format_info.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace VirtualCamera {
namespace {

// The positive part of a shift; INT32_MIN negated must not overflow.
int32_t positive_part(int64_t value) noexcept
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, INT32_MAX));
}

} // namespace

void shift_image_region(img::img_descriptor& image, int32_t dx, int32_t dy) noexcept
{
    auto& plane = image.planes[0];
    if (image.width == 0 || image.height == 0 || plane.pitch == 0 || image.fourcc == 0 || plane.data == nullptr)
        return;
    if (dx < 0 || dy < 0)
        return;
    if (dy > image.height) {
        image.height = 0;
        return;
    }
    if (dx > image.width) {
        image.width = 0;
        return;
    }
    const int64_t skipped = int64_t{dy} * plane.pitch + int64_t{dx} * img::bits_per_pixel(image.fourcc) / 8;
    image.height -= dy;
    image.width -= dx;
    plane.data += skipped;
    // The descriptor must not claim memory before its new origin.
    image.data_size = static_cast<int32_t>(std::max<int64_t>(int64_t{image.data_size} - skipped, 0));
}

void apply_image_offsets(img::img_descriptor& src, img::img_descriptor& dst, int32_t offset_x,
                         int32_t offset_y) noexcept
{
    // Even without offsets, an image of another size than the buffer is cut to the common size.
    shift_image_region(src, positive_part(-int64_t{offset_x}), positive_part(-int64_t{offset_y}));
    shift_image_region(dst, positive_part(offset_x), positive_part(offset_y));
    src.width = dst.width = std::min(src.width, dst.width);
    src.height = dst.height = std::min(src.height, dst.height);
}

void fill_uncovered(const img::img_descriptor& whole, const img::img_descriptor& covered) noexcept
{
    uint8_t* const base = whole.planes[0].data;
    const int64_t pitch = whole.planes[0].pitch;
    if (base == nullptr || pitch <= 0 || whole.height <= 0)
        return;
    // Looked up only when a pixel is uncovered: a frame without offsets has nothing but padding to write.
    const format_black* black = nullptr;
    // A row's pixels up to its last byte, a partly filled one included; the padding follows.
    const int64_t line = std::clamp<int64_t>(
        (int64_t{std::max(whole.width, 0)} * std::max(img::bits_per_pixel(whole.fourcc), 0) + 7) / 8, 0, pitch);
    const int64_t total = int64_t{whole.height} * pitch;
    const int64_t start = covered.planes[0].data - base;
    const int64_t covered_line = int64_t{covered.width} * img::bits_per_pixel(covered.fourcc) / 8;
    const bool any_covered =
        covered.planes[0].data != nullptr && covered.height > 0 && covered_line > 0 && start >= 0 && start < total;
    const int64_t first_row = any_covered ? start / pitch : whole.height;
    const int64_t end_row = any_covered ? std::min<int64_t>(first_row + covered.height, whole.height) : whole.height;
    const int64_t column = any_covered ? start % pitch : 0;
    const int64_t end_column = any_covered ? std::min(column + covered_line, pitch) : 0;
    for (int64_t y = 0; y < whole.height; ++y) {
        uint8_t* const row = base + y * pitch;
        // Bytes from..to of the row take the pattern's bytes at the same places.
        const auto paint = [&](int64_t from, int64_t to) {
            if (to <= from)
                return;
            if (black == nullptr)
                black = &black_of(whole.fourcc);
            if (black->all_zero) {
                std::memset(row + from, 0, static_cast<std::size_t>(to - from));
                return;
            }
            const uint8_t* const pattern = black->row(y);
            for (int64_t x = from; x < to;) {
                const int64_t phase = x % black->row_bytes;
                const int64_t run = std::min(black->row_bytes - phase, to - x);
                std::memcpy(row + x, pattern + phase, static_cast<std::size_t>(run));
                x += run;
            }
        };
        const bool row_covered = y >= first_row && y < end_row;
        const int64_t left = row_covered ? std::min(column, line) : line;
        const int64_t right = row_covered ? std::clamp(end_column, left, line) : line;
        paint(0, left);
        paint(right, line);
        // The padding, and what the image left of it.
        const int64_t padding_from = row_covered ? std::max(line, end_column) : line;
        std::memset(row + padding_from, 0, static_cast<std::size_t>(pitch - padding_from));
    }
}

} // namespace VirtualCamera
