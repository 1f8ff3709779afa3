/*
 * Copies and fills image memory, as one block where rows follow each other without gaps and row by
 * row elsewhere, so that padding between rows keeps its bytes. The image functions take the
 * format's plane layout and hand each plane to a row helper. Block operations on whole images are
 * also bounded by the stored data sizes; row operations rely on the pitches, dimensions and
 * pointers in the descriptors.
 */
#include "img/image_copy.h"

#include "img/layout_rules.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

namespace img {
namespace {

// Bytes of the region a descriptor describes by its format and dimensions, never by its stored data size:
// a region cut out of a larger image keeps the larger image's data size.
int64_t described_bytes(uint32_t fourcc, int32_t width, int32_t height) noexcept
{
    if (width <= 0 || height <= 0)
        return 0;
    // Compressed data has no line size, so only the data sizes bound it.
    if (bits_per_pixel(fourcc) == 0)
        return std::numeric_limits<int64_t>::max();
    return std::max<int64_t>(layout::image_bytes(fourcc, width, height), 0);
}

// The caller has matched format and dimensions, so describing dst covers both images. An 8-bit
// 640x480 region cut from larger images copies 307200 bytes; a source holding only 300000 lowers
// that to 300000.
int64_t bounded_block_bytes(const img_descriptor& dst, const img_descriptor& src) noexcept
{
    return std::min(
        {described_bytes(dst.fourcc, dst.width, dst.height), int64_t{dst.data_size}, int64_t{src.data_size}});
}

void copy_block(uint8_t* dst, const uint8_t* src, int64_t bytes) noexcept
{
    // A negative data size must not reach the cast, where it would become a huge count. memmove
    // allows the two blocks to overlap.
    if (bytes > 0)
        std::memmove(dst, src, static_cast<std::size_t>(bytes));
}

void fill_rows(uint8_t* data, int64_t pitch, int64_t rows, int64_t row_bytes, uint8_t value) noexcept
{
    if (data == nullptr || rows <= 0 || row_bytes <= 0)
        return;
    if (pitch == row_bytes) {
        std::memset(data, value, static_cast<std::size_t>(rows * row_bytes));
        return;
    }
    for (int64_t r = 0; r < rows; ++r)
        std::memset(data + r * pitch, value, static_cast<std::size_t>(row_bytes));
}

} // namespace

void copy_plane_rows(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t rows,
                     int32_t row_bytes) noexcept
{
    if (dst == nullptr || src == nullptr || rows == 0 || row_bytes <= 0)
        return;
    // In 64 bits even the lowest int32_t can be negated, and row times pitch does not overflow.
    int64_t row_count = rows;
    int64_t dst_step = dst_pitch;
    // A negative row count turns the picture upside down: writing starts at the last row and steps
    // back. With -3 rows and a pitch of 100, source rows 0, 1 and 2 land at offsets 200, 100 and
    // 0.
    if (row_count < 0) {
        row_count = -row_count;
        dst += (row_count - 1) * dst_step;
        dst_step = -dst_step;
    }
    // Compared after the flip: a flipped copy into a positive pitch has a negative step and stays
    // out of the block copy, which would keep the row order.
    if (src_pitch == dst_step && src_pitch == row_bytes) {
        copy_block(dst, src, row_count * row_bytes);
        return;
    }
    for (int64_t r = 0; r < row_count; ++r)
        std::memmove(dst + r * dst_step, src + r * src_pitch, static_cast<std::size_t>(row_bytes));
}

void copy_image_if_same_format(const img_descriptor& dst, const img_descriptor& src) noexcept
{
    if (dst.fourcc != src.fourcc || dst.width != src.width || dst.height != src.height)
        return;
    if (dst.planes[0].data == nullptr || src.planes[0].data == nullptr)
        return;

    // Without a pitch on either side there are no rows to step through, so the sizes alone bound
    // the copy.
    if (dst.planes[0].pitch == 0 && src.planes[0].pitch == 0) {
        copy_block(dst.planes[0].data, src.planes[0].data, bounded_block_bytes(dst, src));
        return;
    }

    const auto info = img_descriptor_for_fourcc(dst.fourcc);
    if (info.plane_count > 1) {
        for (int i = 0; i < info.plane_count; ++i) {
            const auto& plane = info.planes[i];
            // Only the first plane's pointers were checked above; copy_plane_rows skips a later
            // plane that has a null pointer.
            copy_plane_rows(dst.planes[i].data, dst.planes[i].pitch, src.planes[i].data, src.planes[i].pitch,
                            dst.height / plane.vertical_divisor,
                            static_cast<int32_t>(layout::plane_row_bytes(plane, dst.width)));
        }
        return;
    }

    const auto row_bytes = layout::line_bytes(info, dst.width);
    const auto pitch = dst.planes[0].pitch;
    if (pitch == src.planes[0].pitch && pitch >= 0 && (pitch == row_bytes || row_bytes == 0)) {
        copy_block(dst.planes[0].data, src.planes[0].data, bounded_block_bytes(dst, src));
        return;
    }
    if (dst.height > 0)
        copy_plane_rows(dst.planes[0].data, pitch, src.planes[0].data, src.planes[0].pitch, dst.height,
                        static_cast<int32_t>(row_bytes));
}

void fill_image(const img_descriptor& image, uint8_t value) noexcept
{
    const auto info = img_descriptor_for_fourcc(image.fourcc);
    if (info.plane_count > 1) {
        for (int i = 0; i < info.plane_count; ++i) {
            const auto& plane = info.planes[i];
            // The width is divided before the bits are counted: at 640 pixels, a half-width plane
            // of 16 bits per pixel has rows of 320 * 16 / 8 = 640 bytes.
            const int64_t plane_width = image.width / plane.horizontal_divisor;
            fill_rows(image.planes[i].data, image.planes[i].pitch, image.height / plane.vertical_divisor,
                      plane_width * plane.bits_per_pixel / 8, value);
        }
        return;
    }

    auto* data = image.planes[0].data;
    const auto pitch = image.planes[0].pitch;
    const auto row_bytes = layout::line_bytes(info, image.width);
    // Compressed data with a zero pitch and no line size is filled here too, bounded by data_size
    // alone.
    if (data != nullptr && pitch == row_bytes) {
        const auto bytes = std::min(int64_t{image.data_size}, described_bytes(image.fourcc, image.width, image.height));
        if (bytes > 0)
            std::memset(data, value, static_cast<std::size_t>(bytes));
        return;
    }
    fill_rows(data, pitch, image.height, row_bytes, value);
}

void clear_image(const img_descriptor& image) noexcept
{
    fill_image(image, 0);
}

} // namespace img
