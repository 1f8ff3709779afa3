#pragma once

#include <cstdint>

// The row walks of the NEON kernels.
namespace pixel_convert::neon {

// Blocks of N pixels over a row whose source packs Group pixels into whole bytes (N a multiple of Group): from
// x = 0 while x < width - N, then one block ending at the row's last whole group, which rewrites its overlap with
// identical values. Returns the pixels covered, the width rounded down to Group. Needs width >= N.
template <int32_t N, int32_t Group, typename Block>
inline int32_t for_each_grouped_block(int32_t width, Block block) noexcept
{
    static_assert(N % Group == 0, "a block holds whole groups");
    const int32_t covered = width - width % Group;
    int32_t x = 0;
    for (; x < covered - N; x += N)
        block(x);
    block(covered - N);
    return covered;
}

// Blocks of N pixels from x = 0, the last one ending at the row's last pixel. Needs width >= N.
template <int32_t N, typename Block>
inline void for_each_block(int32_t width, Block block) noexcept
{
    for_each_grouped_block<N, 1>(width, block);
}

// Blocks of N pixels over the columns 2 .. width - 3, those a 5 x 5 window fits around. Needs width >= N + 4.
template <int32_t N, typename Block>
inline void for_each_inner_block(int32_t width, Block block) noexcept
{
    for_each_block<N>(width - 4, [&](int32_t i) { block(2 + i); });
}

} // namespace pixel_convert::neon
