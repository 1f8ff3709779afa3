#pragma once

#include "pixel_convert/portable/colour_pixels.h"

#include <cstdint>

// 16-byte vectors of the compiler's generic vector extension: byte shuffles that the auto-vectorizer does not
// find for 3-byte pixels, written once for every target (pshufb on x86 levels that have it, tbl on ARM).
namespace pixel_convert::portable {

using u8x16 = uint8_t __attribute__((vector_size(16)));
using u32x4 = uint32_t __attribute__((vector_size(16)));
using u8x32 = uint8_t __attribute__((vector_size(32)));
using u32x8 = uint32_t __attribute__((vector_size(32)));
using i32x8 = int32_t __attribute__((vector_size(32)));

inline u8x16 load_u8x16(const uint8_t* p) noexcept
{
    return load_as<u8x16>(p);
}

inline void store_u8x16(uint8_t* p, u8x16 v) noexcept
{
    store_as(p, v);
}

} // namespace pixel_convert::portable
