#pragma once

#include "pixel_convert/portable/byte_vectors.h"
#include <img/vector_shuffle.h>
#include "pixel_convert/portable/yuv_layouts.h"

#include <cstddef>
#include <cstring>
#include <utility>

// Sixteen pixels at a time: the byte shuffles that split the YUV layouts into per-pixel samples and interleave
// colour pixels, and the integer rule on 16-bit lanes. Vectors pass by reference: these helpers run inside
// functions built for several x86 levels.
namespace pixel_convert::portable::yuv {

using i16x16 = int16_t __attribute__((vector_size(32)));

template <typename Index, std::size_t... I>
constexpr u8x16 byte_mask_of(Index index, std::index_sequence<I...>) noexcept
{
    return u8x16{static_cast<uint8_t>(index(static_cast<int>(I)))...};
}

// The shuffle mask whose byte i is index(i).
template <typename Index>
constexpr u8x16 byte_mask(Index index) noexcept
{
    return byte_mask_of(index, std::make_index_sequence<16>{});
}

// Sixteen pixels of a layout of pairs (32 bytes) into per-pixel samples, each pair's chroma held twice.
template <typename Layout>
inline void split_pairs16(const uint8_t* src, uint8_t* y, uint8_t* u, uint8_t* v) noexcept
{
    static_assert(Layout::group == 2 && Layout::bytes == 4);
    constexpr u8x16 y_bytes = byte_mask([](int i) { return i / 2 * 4 + Layout::y_at[i % 2]; });
    constexpr u8x16 u_bytes = byte_mask([](int i) { return i / 2 * 4 + Layout::u_at; });
    constexpr u8x16 v_bytes = byte_mask([](int i) { return i / 2 * 4 + Layout::v_at; });
    const u8x16 first = load_u8x16(src);
    const u8x16 second = load_u8x16(src + 16);
    store_u8x16(y, IMG_VECTOR_SHUFFLE(first, second, y_bytes));
    store_u8x16(u, IMG_VECTOR_SHUFFLE(first, second, u_bytes));
    store_u8x16(v, IMG_VECTOR_SHUFFLE(first, second, v_bytes));
}

// Eight chroma samples, each repeated for the two columns it covers.
inline void repeat_chroma16(const uint8_t* src, uint8_t* out) noexcept
{
    using u64x2 = uint64_t __attribute__((vector_size(16)));
    constexpr u8x16 repeated = byte_mask([](int i) { return i / 2; });
    const u64x2 samples = {load_as<uint64_t>(src), 0}; // one 8-byte load: never reads past the row
    store_u8x16(out, IMG_VECTOR_SHUFFLE(reinterpret_cast<u8x16>(samples), repeated));
}

inline u8x16 clamp_to_u8(const i16x16& numerator) noexcept
{
    const i16x16 shifted = numerator >> 6;
    const i16x16 low = shifted < 0 ? 0 : shifted;
    return __builtin_convertvector(low > 255 ? 255 : low, u8x16);
}

// The integer rule on sixteen pixels. Every numerator lies in [-14177, 30448], so it fits a 16-bit lane; the
// sums are formed in unsigned lanes, whose wrapping the compiler may reorder freely, and read back as signed.
inline void yuv16_to_bgr(const uint8_t* y, const uint8_t* u, const uint8_t* v, u8x16& b, u8x16& g,
                         u8x16& r) noexcept
{
    using u16x16 = uint16_t __attribute__((vector_size(32)));
    const u16x16 luma = __builtin_convertvector(load_u8x16(y), u16x16) * 64;
    const u16x16 cb = __builtin_convertvector(load_u8x16(u), u16x16);
    const u16x16 cr = __builtin_convertvector(load_u8x16(v), u16x16);
    r = clamp_to_u8(reinterpret_cast<i16x16>(luma + cr * 88 - 11233));
    g = clamp_to_u8(reinterpret_cast<i16x16>(luma + 8479 - (cb * 21 + cr * 45)));
    b = clamp_to_u8(reinterpret_cast<i16x16>(luma + cb * 111 - 14177));
}

// Sixteen pixels of 3 or 4 bytes from their channels, the fourth byte 255: interleaved into four vectors of
// four 4-byte pixels, which 3-byte pixels compact to 12 bytes each. The 3-byte stores overlap, each rewriting
// the previous one's 4 spare bytes, and the last stores only its 12, so nothing past the 48 bytes is written.
template <int Bytes>
inline void store_bgr16(uint8_t* dst, const u8x16& b, const u8x16& g, const u8x16& r) noexcept
{
    constexpr u8x16 low_bytes = byte_mask([](int i) { return i / 2 + (i % 2) * 16; });
    constexpr u8x16 high_bytes = byte_mask([](int i) { return 8 + i / 2 + (i % 2) * 16; });
    constexpr u8x16 low_pairs = byte_mask([](int i) { return (i / 4) * 2 + (i % 4 / 2) * 16 + i % 2; });
    constexpr u8x16 high_pairs = byte_mask([](int i) { return 8 + (i / 4) * 2 + (i % 4 / 2) * 16 + i % 2; });
    const u8x16 alpha = byte_mask([](int) { return 255; });
    const u8x16 blue_green[] = {IMG_VECTOR_SHUFFLE(b, g, low_bytes), IMG_VECTOR_SHUFFLE(b, g, high_bytes)};
    const u8x16 red_alpha[] = {IMG_VECTOR_SHUFFLE(r, alpha, low_bytes), IMG_VECTOR_SHUFFLE(r, alpha, high_bytes)};
    const u8x16 pixels[] = {IMG_VECTOR_SHUFFLE(blue_green[0], red_alpha[0], low_pairs),
                            IMG_VECTOR_SHUFFLE(blue_green[0], red_alpha[0], high_pairs),
                            IMG_VECTOR_SHUFFLE(blue_green[1], red_alpha[1], low_pairs),
                            IMG_VECTOR_SHUFFLE(blue_green[1], red_alpha[1], high_pairs)};
    if constexpr (Bytes == 4) {
        for (int k = 0; k < 4; ++k)
            store_u8x16(dst + 16 * k, pixels[k]);
    } else {
        constexpr u8x16 compact = byte_mask([](int i) { return i < 12 ? i / 3 * 4 + i % 3 : 0; });
        for (int k = 0; k < 3; ++k)
            store_u8x16(dst + 12 * k, IMG_VECTOR_SHUFFLE(pixels[k], compact));
        const u8x16 last = IMG_VECTOR_SHUFFLE(pixels[3], compact);
        std::memcpy(dst + 36, &last, 12);
    }
}

} // namespace pixel_convert::portable::yuv
