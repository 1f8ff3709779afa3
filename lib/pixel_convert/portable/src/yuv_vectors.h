#pragma once

#include "pixel_convert/portable/byte_vectors.h"
#include "pixel_convert/vector_types.h"
#include <img/vector_shuffle.h>
#include "pixel_convert/portable/yuv_layouts.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

// Sixteen pixels at a time: the byte shuffles that split the YUV layouts into per-pixel samples and interleave
// colour pixels, and the integer rule on 16-bit lanes. Vectors pass by reference: these helpers run inside
// functions built for several x86 levels.
namespace pixel_convert::portable::yuv {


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

// Eight U and eight V samples as U0, V0, U1, V1, ...
[[gnu::always_inline]] inline void interleaved_chroma16(const uint8_t* u, const uint8_t* v, u8x16& interleaved) noexcept
{
    constexpr u8x16 alternate = byte_mask([](int i) { return i / 2 + (i % 2) * 16; });
    const u64x2 us = {load_as<uint64_t>(u), 0};
    const u64x2 vs = {load_as<uint64_t>(v), 0};
    interleaved = IMG_VECTOR_SHUFFLE(reinterpret_cast<u8x16>(us), reinterpret_cast<u8x16>(vs), alternate);
}

// Eight chroma samples, each repeated for the two columns it covers.
inline void repeat_chroma16(const uint8_t* src, uint8_t* out) noexcept
{
    constexpr u8x16 twice = byte_mask([](int i) { return i / 2; });
    const u64x2 samples = {load_as<uint64_t>(src), 0}; // one 8-byte load: never reads past the row
    store_u8x16(out, IMG_VECTOR_SHUFFLE(reinterpret_cast<u8x16>(samples), twice));
}


// Sixteen samples of 8 bits as 16-bit lanes.
[[gnu::always_inline]] inline void widen16(const uint8_t* samples, u16x16& wide) noexcept
{
    wide = __builtin_convertvector(load_u8x16(samples), u16x16);
}

// The integer rule on sixteen pixels in 16-bit lanes, clamped. Every numerator lies in [-14177, 30448], so it
// fits a 16-bit lane; the sums are formed in unsigned lanes, whose wrapping the compiler may reorder freely,
// and read back as signed.
[[gnu::always_inline]] inline void clamped_channel(const u16x16& numerator, u16x16& channel) noexcept
{
    const i16x16 shifted = reinterpret_cast<i16x16>(numerator) >> 6;
    const i16x16 low = shifted < 0 ? 0 : shifted;
    channel = reinterpret_cast<u16x16>(low > 255 ? 255 : low);
}

[[gnu::always_inline]] inline void yuv16_to_bgr(const u16x16& y, const u16x16& u, const u16x16& v, u16x16& b,
                                                u16x16& g, u16x16& r) noexcept
{
    const u16x16 luma = y * 64;
    clamped_channel(luma + v * 88 - 11233, r);
    clamped_channel(luma + 8479 - (u * 21 + v * 45), g);
    clamped_channel(luma + u * 111 - 14177, b);
}

// The rule on sixteen pixels whose chroma comes in pairs: each pair's U and V in its two lanes. The blue and
// red terms of a pair are one multiply and the green term's two products another (lanes of different weights,
// which the compiler keeps as multiplies), then each pair's terms go to both of its lanes.
[[gnu::always_inline]] inline void yuv_pairs16_to_bgr(const u16x16& y, const u16x16& chroma, u16x16& b, u16x16& g,
                                                      u16x16& r) noexcept
{
    constexpr auto pairs_of = [](int even, int odd) {
        std::array<uint16_t, 16> lanes{};
        for (size_t i = 0; i < 16; ++i)
            lanes[i] = static_cast<uint16_t>(i % 2 == 0 ? even : odd);
        return lanes;
    };
    constexpr u16x16 blue_red_weights = constant_vector<u16x16, pairs_of(111, 88)>::value;
    constexpr u16x16 blue_red_offsets = constant_vector<u16x16, pairs_of(-14177, -11233)>::value;
    constexpr u16x16 green_weights = constant_vector<u16x16, pairs_of(21, 45)>::value;
    const u32x8 blue_red = reinterpret_cast<u32x8>(chroma * blue_red_weights + blue_red_offsets);
    const u32x8 green_products = reinterpret_cast<u32x8>(chroma * green_weights);
    const u32x8 green = (8479 - (green_products & 0xFFFF) - (green_products >> 16)) & 0xFFFF;
    const u16x16 luma = y * 64;
    clamped_channel(luma + reinterpret_cast<u16x16>((blue_red & 0xFFFF) | blue_red << 16), b);
    clamped_channel(luma + reinterpret_cast<u16x16>((blue_red & 0xFFFF0000) | blue_red >> 16), r);
    clamped_channel(luma + reinterpret_cast<u16x16>(green | green << 16), g);
}

// Sixteen pixels of 3 or 4 bytes from their channels in 16-bit lanes, the fourth byte 255. Blue and green,
// and red and alpha, are joined in 16-bit lanes and interleaved a 16-byte half at a time into 4-byte pixels,
// which 3-byte pixels compact to 12 bytes each. The 3-byte stores overlap, each rewriting the previous one's
// 4 spare bytes; the last one's 4 spare bytes lie past the 48, where the caller's next pixels must follow
// (`spare_pixels` of them at least).
template <int Bytes>
inline constexpr int32_t spare_pixels = Bytes == 3 ? 2 : 0;

template <int Bytes>
[[gnu::always_inline]] inline void store_bgr16(uint8_t* dst, const u16x16& b, const u16x16& g,
                                               const u16x16& r) noexcept
{
    const u16x16 blue_green = b | g << 8;
    const u16x16 red_alpha = r | 0xFF00;
    u16x8 low[2], high[2];
    std::memcpy(low, &blue_green, sizeof blue_green);
    std::memcpy(high, &red_alpha, sizeof red_alpha);
    for (int half = 0; half < 2; ++half) {
        const u16x8 quads[] = {__builtin_shufflevector(low[half], high[half], 0, 8, 1, 9, 2, 10, 3, 11),
                               __builtin_shufflevector(low[half], high[half], 4, 12, 5, 13, 6, 14, 7, 15)};
        for (int q = 0; q < 2; ++q) {
            const int pixel = 8 * half + 4 * q;
            if constexpr (Bytes == 4) {
                std::memcpy(dst + 4 * pixel, &quads[q], 16);
            } else {
                constexpr u8x16 compact = byte_mask([](int i) { return i < 12 ? i / 3 * 4 + i % 3 : 0; });
                const u8x16 pixels = IMG_VECTOR_SHUFFLE(reinterpret_cast<u8x16>(quads[q]), compact);
                std::memcpy(dst + 3 * pixel, &pixels, 16);
            }
        }
    }
}

} // namespace pixel_convert::portable::yuv
