#pragma once

#include <cstdint>

// Flags of a descriptor that is a stripe of a larger image: rows exist above it, below it. Kernels that read
// neighbouring rows read those instead of mirroring at the stripe's border.
namespace pixel_convert {

inline constexpr uint32_t rows_above_flag = 1u << 0;
inline constexpr uint32_t rows_below_flag = 1u << 1;

} // namespace pixel_convert
