#include "virtual_camera/ImageOffsets.h"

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

void clear_uncovered(const img::img_descriptor& whole, const img::img_descriptor& covered) noexcept
{
    uint8_t* const base = whole.planes[0].data;
    const int64_t pitch = whole.planes[0].pitch;
    if (base == nullptr || pitch <= 0 || whole.height <= 0)
        return;
    const int64_t total = int64_t{whole.height} * pitch;
    const auto clear = [base](int64_t from, int64_t to) {
        if (to > from)
            std::memset(base + from, 0, static_cast<std::size_t>(to - from));
    };
    const int64_t start = covered.planes[0].data - base;
    const int64_t line = int64_t{covered.width} * img::bits_per_pixel(covered.fourcc) / 8;
    if (covered.planes[0].data == nullptr || covered.height <= 0 || line <= 0 || start < 0 || start >= total) {
        clear(0, total);
        return;
    }
    const int64_t first_row = start / pitch;
    const int64_t column = start % pitch;
    const int64_t rows = std::min<int64_t>(covered.height, whole.height - first_row);
    const int64_t end_column = std::min(column + line, pitch);
    clear(0, first_row * pitch + column);
    for (int64_t r = 0; r < rows; ++r) {
        const int64_t row_start = (first_row + r) * pitch;
        // The rest of this row and the part of the next covered row left of the region, in one run.
        clear(row_start + end_column, row_start + (r + 1 < rows ? pitch + column : pitch));
    }
    clear((first_row + rows) * pitch, total);
}

} // namespace VirtualCamera
