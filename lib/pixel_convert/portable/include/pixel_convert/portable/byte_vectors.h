#pragma once

#include "pixel_convert/portable/colour_pixels.h"
#include "pixel_convert/vector_types.h"
#include <img/row_levels.h>
#include <img/vector_shuffle.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

// 16-byte vectors of the compiler's generic vector extension: byte shuffles that the auto-vectorizer does not
// find for 3-byte pixels, written once for every target (pshufb on x86 levels that have it, tbl on ARM).
namespace pixel_convert::portable {


// Whether the code runs where 32-byte vectors are registers. Elsewhere the compiler builds shuffles of whole
// 32-byte vectors element by element, so a row written for them may keep another form for such processors.
// Within a row of several x86 levels (img/row_levels.h) the form that runs is that of the level in use, so the
// answer is that level's; builds without the levels answer for their target.
inline bool wide_vector_registers() noexcept
{
#if IMG_ROW_LEVELS
    return img::row_level_in_use() >= img::row_level::avx2;
#elif defined(__AVX2__)
    return true;
#else
    return false;
#endif
}

// A constant vector of elements computed at compile time (in an std::array): brace-initialised, since clang
// builds no vector by bit_cast in a constant expression, and held in a class, since a 32-byte vector returned
// by value would change with the x86 level.
template <typename Vector, auto Elements, typename = std::make_index_sequence<Elements.size()>>
struct constant_vector;

template <typename Vector, auto Elements, std::size_t... I>
struct constant_vector<Vector, Elements, std::index_sequence<I...>>
{
    static constexpr Vector value = {Elements[I]...};
};

inline u8x16 load_u8x16(const uint8_t* p) noexcept
{
    return load_as<u8x16>(p);
}

inline void store_u8x16(uint8_t* p, u8x16 v) noexcept
{
    store_as(p, v);
}

// The 32 bytes of four vectors of byte values in 32-bit lanes (lane i of vector j is byte 8 j + i). The
// vectors are merged a byte each per lane, then each 16-byte half is transposed on its own: shuffles of
// whole 32-byte vectors would be built byte by byte for processors without AVX2.
[[gnu::always_inline]] inline void store_lane_bytes(uint8_t* dst, const i32x8 (&lanes)[4]) noexcept
{
    constexpr u8x16 transpose = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    const i32x8 merged = lanes[0] | lanes[1] << 8 | lanes[2] << 16 | lanes[3] << 24;
    u8x16 halves[2];
    std::memcpy(halves, &merged, sizeof merged);
    // Half h holds bytes 4 h to 4 h + 3 of each vector.
    const u32x4 low = reinterpret_cast<u32x4>(IMG_VECTOR_SHUFFLE(halves[0], transpose));
    const u32x4 high = reinterpret_cast<u32x4>(IMG_VECTOR_SHUFFLE(halves[1], transpose));
    store_as(dst, __builtin_shufflevector(low, high, 0, 4, 1, 5));
    store_as(dst + 16, __builtin_shufflevector(low, high, 2, 6, 3, 7));
}

} // namespace pixel_convert::portable
