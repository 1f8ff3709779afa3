#pragma once

#include "pixel_convert/neon/neon_blocks.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>

// The row walk of the NEON kernels whose source packs several pixels into whole bytes, and of those that serve
// every width: whole blocks where they fit, the rest of the row through a block-sized buffer.
namespace pixel_convert::neon {

// The pixels whose source bits fill whole bytes.
constexpr int32_t byte_group(int32_t bits_per_pixel) noexcept
{
    return 8 / std::gcd(bits_per_pixel, 8);
}

// One row of a kernel that turns N pixels of InBits each into N pixels of OutBits each: block(in, out, x) reads
// the N x InBits / 8 source bytes at `in` and writes the N x OutBits / 8 destination bytes at `out` of the block
// that starts at column x. Rows narrower than a block, and the partial last group of a packed source, go through
// a buffer that holds only the source bytes inside the line (the rest zero), and only the pixels inside the line
// are stored, so no row is read or written past its line.
template <int32_t N, int32_t InBits, int32_t OutBits, typename Block>
inline void convert_row_by_blocks(uint8_t* dst, const uint8_t* src, int32_t width, Block block) noexcept
{
    static_assert(OutBits % 8 == 0, "destination pixels are whole bytes");
    const auto in_at = [](int32_t x) { return static_cast<ptrdiff_t>(x) * InBits / 8; };
    const auto out_at = [](int32_t x) { return static_cast<ptrdiff_t>(x) * OutBits / 8; };
    int32_t done = 0;
    if (width >= N)
        done = for_each_grouped_block<N, byte_group(InBits)>(
            width, [&](int32_t x) { block(src + in_at(x), dst + out_at(x), x); });
    if (done == width)
        return;
    const int32_t count = width - done;
    alignas(16) uint8_t in[N * InBits / 8] = {};
    alignas(16) uint8_t out[N * OutBits / 8];
    std::memcpy(in, src + in_at(done), static_cast<size_t>(in_at(count)));
    block(static_cast<const uint8_t*>(in), static_cast<uint8_t*>(out), done);
    std::memcpy(dst + out_at(done), out, static_cast<size_t>(out_at(count)));
}

} // namespace pixel_convert::neon
