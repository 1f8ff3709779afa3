#pragma once

#include <cstdint>
#include <cstring>

// 16-byte vectors of the compiler's generic vector extension: byte shuffles that the auto-vectorizer does not
// find for 3-byte pixels, written once for every target (pshufb on x86 levels that have it, tbl on ARM).
namespace pixel_convert::portable {

using u8x16 = uint8_t __attribute__((vector_size(16)));
using u32x4 = uint32_t __attribute__((vector_size(16)));

inline u8x16 load_u8x16(const uint8_t* p) noexcept
{
    u8x16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store_u8x16(uint8_t* p, u8x16 v) noexcept
{
    std::memcpy(p, &v, sizeof v);
}

} // namespace pixel_convert::portable
