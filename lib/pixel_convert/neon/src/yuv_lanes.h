#pragma once

#include "pixel_convert/neon/neon_intrinsics.h"

#include <pixel_convert/portable/yuv_layouts.h>

#include <array>
#include <cstdint>

// What the NEON YUV kernels share: byte lookups that pick Y, U and V out of a block of a packed layout, the
// integer YUV-to-colour rule on eight 16-bit lanes, and the stores of 3- and 4-byte colour pixels.
namespace pixel_convert::neon::yuv {

using portable::uyvy_layout;
using portable::y411_layout;
using portable::y412_layout;
using portable::yuy2_layout;

enum class component { y, u, v };

// The byte of a packed row, counted from the block's first group, that holds component C of pixel p.
template <typename Layout>
constexpr uint8_t byte_of(component c, int pixel) noexcept
{
    const int group = pixel / Layout::group * Layout::bytes;
    switch (c) {
    case component::y:
        return static_cast<uint8_t>(group + Layout::y_at[pixel % Layout::group]);
    case component::u:
        return static_cast<uint8_t>(group + Layout::u_at);
    default:
        return static_cast<uint8_t>(group + Layout::v_at);
    }
}

// Lane i holds the byte of component C of pixel i * Step.
template <typename Layout, component C, int Lanes, int Step = 1>
inline constexpr std::array<uint8_t, Lanes> lane_bytes = [] {
    std::array<uint8_t, Lanes> bytes{};
    for (int i = 0; i < Lanes; ++i)
        bytes[i] = byte_of<Layout>(C, i * Step);
    return bytes;
}();

// A block's source bytes as one lookup table: 16 bytes in one register, 24 or 32 in two. A 24-byte block
// reads only its own 24 bytes, so the last block of a row never reads past it.
template <int Bytes>
inline auto load_table(const uint8_t* src) noexcept
{
    static_assert(Bytes == 16 || Bytes == 24 || Bytes == 32);
    if constexpr (Bytes == 16)
        return vld1q_u8(src);
    else if constexpr (Bytes == 24)
        return uint8x16x2_t{{vld1q_u8(src), vcombine_u8(vld1_u8(src + 16), vdup_n_u8(0))}};
    else
        return uint8x16x2_t{{vld1q_u8(src), vld1q_u8(src + 16)}};
}

inline uint8x8_t lookup(uint8x16_t table, uint8x8_t index) noexcept
{
    return vqtbl1_u8(table, index);
}

inline uint8x16_t lookup(uint8x16_t table, uint8x16_t index) noexcept
{
    return vqtbl1q_u8(table, index);
}

inline uint8x8_t lookup(uint8x16x2_t table, uint8x8_t index) noexcept
{
    return vqtbl2_u8(table, index);
}

inline uint8x16_t lookup(uint8x16x2_t table, uint8x16_t index) noexcept
{
    return vqtbl2q_u8(table, index);
}

// Component C of pixels 0, Step, 2 Step ... of the block, one per lane (8 or 16 lanes).
template <typename Layout, component C, int Lanes, int Step = 1, typename Table>
inline auto pick(const Table& table) noexcept
{
    constexpr auto& bytes = lane_bytes<Layout, C, Lanes, Step>;
    if constexpr (Lanes == 8)
        return lookup(table, vld1_u8(bytes.data()));
    else
        return lookup(table, vld1q_u8(bytes.data()));
}

constexpr int blue = 0, green = 1, red = 2;

// The chroma part of the integer rule per pixel, by channel: blue 111 U', green -45 V' - 22 U', red 88 V', with
// U' = U - 128 and V' = V - 128. Pixels that share their chroma share these terms.
struct chroma_terms
{
    int16x8_t channel[3];

    static chroma_terms of(uint8x8_t u, uint8x8_t v) noexcept
    {
        const int16x8_t cb = vreinterpretq_s16_u16(vsubl_u8(u, vdup_n_u8(128)));
        const int16x8_t cr = vreinterpretq_s16_u16(vsubl_u8(v, vdup_n_u8(128)));
        return {{vmulq_n_s16(cb, 111), vmlsq_n_s16(vmulq_n_s16(cr, -45), cb, 22), vmulq_n_s16(cr, 88)}};
    }
};

// One channel of eight pixels: (64 Y + term + 32) >> 6, the shift arithmetic, saturated to 0..255. Every sum
// lies in [-14208, 30417], inside a signed 16-bit lane.
inline uint8x8_t channel_of(uint8x8_t y, int16x8_t term) noexcept
{
    return vqrshrun_n_s16(vaddq_s16(vreinterpretq_s16_u16(vshll_n_u8(y, 6)), term), 6);
}

// Eight pixels of 3 bytes (B, G, R) or 4 (B, G, R, 255).
template <int Bytes>
inline void store_bgr(uint8_t* dst, uint8x8_t b, uint8x8_t g, uint8x8_t r) noexcept
{
    static_assert(Bytes == 3 || Bytes == 4);
    if constexpr (Bytes == 3) {
        const uint8x8x3_t pixels = {{b, g, r}};
        vst3_u8(dst, pixels);
    } else {
        const uint8x8x4_t pixels = {{b, g, r, vdup_n_u8(255)}};
        vst4_u8(dst, pixels);
    }
}

template <int Bytes>
inline void store_colour(uint8_t* dst, uint8x8_t y, const chroma_terms& terms) noexcept
{
    store_bgr<Bytes>(dst, channel_of(y, terms.channel[blue]), channel_of(y, terms.channel[green]),
                     channel_of(y, terms.channel[red]));
}

// Eight pixels, each with its own Y, U and V.
template <int Bytes>
inline void store_colour(uint8_t* dst, uint8x8_t y, uint8x8_t u, uint8x8_t v) noexcept
{
    store_colour<Bytes>(dst, y, chroma_terms::of(u, v));
}

// Sixteen pixels, each with its own Y, U and V.
template <int Bytes>
inline void store_colour(uint8_t* dst, uint8x16_t y, uint8x16_t u, uint8x16_t v) noexcept
{
    store_colour<Bytes>(dst, vget_low_u8(y), vget_low_u8(u), vget_low_u8(v));
    store_colour<Bytes>(dst + 8 * Bytes, vget_high_u8(y), vget_high_u8(u), vget_high_u8(v));
}

} // namespace pixel_convert::neon::yuv
