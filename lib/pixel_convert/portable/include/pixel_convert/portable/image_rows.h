#pragma once

#include <img/img_descriptor.h>

#include <cstddef>
#include <cstdint>

// The one image loop of the portable kernels: a kernel is a row function, and these walk the rows.
namespace pixel_convert::portable {

// A row function writes one destination row of `width` pixels from the source row at the same index.
using row_fn = void (*)(uint8_t* dst, const uint8_t* src, int32_t width);

inline uint8_t* plane_row(const img::img_descriptor& image, int plane, int32_t y) noexcept
{
    return image.planes[plane].data + static_cast<ptrdiff_t>(y) * image.planes[plane].pitch;
}

inline uint8_t* row_of(const img::img_descriptor& image, int32_t y) noexcept
{
    return plane_row(image, 0, y);
}

// Row y of a plane as samples of T.
template <typename T>
T* samples_of_plane_row(const img::img_descriptor& image, int plane, int32_t y) noexcept
{
    return reinterpret_cast<T*>(plane_row(image, plane, y));
}

// Row y of plane 0 as samples of T.
template <typename T>
T* samples_of_row(const img::img_descriptor& image, int32_t y) noexcept
{
    return samples_of_plane_row<T>(image, 0, y);
}

// Every row by the same row function; each image keeps its own pitch, so padding is neither read nor written.
template <row_fn Row>
void convert_rows(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    for (int32_t y = 0; y < dst.height; ++y)
        Row(row_of(dst, y), row_of(src, y), dst.width);
}

// Rows that alternate, as the two rows of a Bayer pattern: the descriptor's first row counts as even,
// so a stripe that starts on an even image row keeps the pattern of the whole image.
template <row_fn EvenRow, row_fn OddRow>
void convert_row_pairs(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    int32_t y = 0;
    for (; y + 1 < dst.height; y += 2) {
        EvenRow(row_of(dst, y), row_of(src, y), dst.width);
        OddRow(row_of(dst, y + 1), row_of(src, y + 1), dst.width);
    }
    if (y < dst.height)
        EvenRow(row_of(dst, y), row_of(src, y), dst.width);
}

} // namespace pixel_convert::portable
