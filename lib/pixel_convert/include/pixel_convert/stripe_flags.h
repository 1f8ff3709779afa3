#pragma once

#include <cstdint>

// Flags of a descriptor that is a stripe of a larger image: rows exist above it, below it. Kernels that read
// neighbouring rows read those instead of mirroring at the stripe's border.
namespace pixel_convert {

inline constexpr uint32_t rows_above_flag = 1u << 0;
inline constexpr uint32_t rows_below_flag = 1u << 1;

// The rows a three-row neighbourhood of row y reads above and below it: the adjacent ones inside the image or
// where the flags say the stripe has them, else the row on the other side.
struct neighbour_rows
{
    int32_t above;
    int32_t below;
};

constexpr neighbour_rows three_row_neighbours(uint32_t flags, int32_t y, int32_t height) noexcept
{
    const int32_t last = height - 1;
    return {y > 0 || (flags & rows_above_flag) != 0 ? y - 1 : 1,
            y < last || (flags & rows_below_flag) != 0 ? y + 1 : last - 1};
}

} // namespace pixel_convert
