#pragma once

#include <cstdint>

// The row walk of the NEON kernels: blocks of N pixels from x = 0 while x < width - N, then one last block
// ending at the row's last pixel, which rewrites its overlap with identical values. Needs width >= N.
namespace pixel_convert::neon {

template <int32_t N, typename Block>
inline void for_each_block(int32_t width, Block block) noexcept
{
    int32_t x = 0;
    for (; x < width - N; x += N)
        block(x);
    block(width - N);
}

} // namespace pixel_convert::neon
