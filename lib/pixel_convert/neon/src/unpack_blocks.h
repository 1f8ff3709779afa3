#pragma once

#include "pixel_convert/neon/neon_intrinsics.h"

#include <cstdint>
#include <tuple>

// Sixteen pixels of each 10- and 12-bit layout taken apart by vector shuffles and shifts: to16 writes them as
// 16-bit words with the value at the top, to8 returns their top 8 bits. Each reads exactly the 16 pixels' bytes.
namespace pixel_convert::neon::unpack {

inline constexpr int32_t block_pixels = 16;

// One little-endian word per pixel, the value in its low Bits bits.
template <int Bits>
struct low_bits_in_words
{
    static constexpr int32_t bits_per_pixel = 16;
    static void to16(const uint8_t* in, uint8_t* out) noexcept
    {
        const auto* words = reinterpret_cast<const uint16_t*>(in);
        auto* result = reinterpret_cast<uint16_t*>(out);
        vst1q_u16(result, vshlq_n_u16(vld1q_u16(words), 16 - Bits));
        vst1q_u16(result + 8, vshlq_n_u16(vld1q_u16(words + 8), 16 - Bits));
    }
    static uint8x16_t to8(const uint8_t* in) noexcept
    {
        const auto* words = reinterpret_cast<const uint16_t*>(in);
        return vcombine_u8(vshrn_n_u16(vld1q_u16(words), Bits - 8), vshrn_n_u16(vld1q_u16(words + 8), Bits - 8));
    }
};

// Four 5-byte groups as a two-register table: bytes 0-15 at indices 0-15, bytes 16-19 at indices 28-31.
inline uint8x16x2_t four_groups_of_five(const uint8_t* in) noexcept
{
    return {{vld1q_u8(in), vld1q_u8(in + 4)}};
}

// Four pixels per group: bytes 0-3 hold the top 8 bits, byte 4 the low 2 bits of each, lowest first.
struct mipi10
{
    static constexpr int32_t bits_per_pixel = 10;
    static constexpr uint8_t high_index[16] = {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 15, 28, 29, 30};
    static constexpr uint8_t low_index[16] = {4, 4, 4, 4, 9, 9, 9, 9, 14, 14, 14, 14, 31, 31, 31, 31};
    static constexpr int8_t low_shift[16] = {6, 4, 2, 0, 6, 4, 2, 0, 6, 4, 2, 0, 6, 4, 2, 0};

    static uint8x16_t to8(const uint8_t* in) noexcept
    {
        return vqtbl2q_u8(four_groups_of_five(in), vld1q_u8(high_index));
    }
    static void to16(const uint8_t* in, uint8_t* out) noexcept
    {
        const uint8x16x2_t table = four_groups_of_five(in);
        const uint8x16_t low_bits = vshlq_u8(vqtbl2q_u8(table, vld1q_u8(low_index)), vld1q_s8(low_shift));
        const uint8x16x2_t words = {{vandq_u8(low_bits, vdupq_n_u8(0xC0)), vqtbl2q_u8(table, vld1q_u8(high_index))}};
        vst2q_u8(out, words);
    }
};

// Four pixels per group read as one little-endian 40-bit number: pixel k holds bits 10k to 10k + 9, so its
// bytes k and k + 1, as a word shifted left by 6 - 2k, carry it in their top 10 bits.
struct packed10_lsb
{
    static constexpr int32_t bits_per_pixel = 10;
    static constexpr uint8_t first_index[16] = {0, 1, 1, 2, 2, 3, 3, 4, 5, 6, 6, 7, 7, 8, 8, 9};
    static constexpr uint8_t second_index[16] = {10, 11, 11, 12, 12, 13, 13, 14, 15, 28, 28, 29, 29, 30, 30, 31};
    static constexpr int16_t shift[8] = {6, 4, 2, 0, 6, 4, 2, 0};

    static uint16x8x2_t words(const uint8_t* in) noexcept
    {
        const uint8x16x2_t table = four_groups_of_five(in);
        const int16x8_t shifts = vld1q_s16(shift);
        const uint16x8_t top = vdupq_n_u16(0xFFC0);
        const auto at_top = [&](const uint8_t* index) {
            return vandq_u16(vshlq_u16(vreinterpretq_u16_u8(vqtbl2q_u8(table, vld1q_u8(index))), shifts), top);
        };
        return {{at_top(first_index), at_top(second_index)}};
    }
    static uint8x16_t to8(const uint8_t* in) noexcept
    {
        const uint16x8x2_t w = words(in);
        return vcombine_u8(vshrn_n_u16(w.val[0], 8), vshrn_n_u16(w.val[1], 8));
    }
    static void to16(const uint8_t* in, uint8_t* out) noexcept
    {
        const uint16x8x2_t w = words(in);
        vst1q_u16(reinterpret_cast<uint16_t*>(out), w.val[0]);
        vst1q_u16(reinterpret_cast<uint16_t*>(out) + 8, w.val[1]);
    }
};

// Two pixels in three bytes, eight groups at a time: each layout gives the high and low byte of its even and
// odd pixels' 16-bit words from the groups' bytes 0, 1 and 2.
struct word_bytes
{
    uint8x8_t even_low, even_high, odd_low, odd_high;
};

template <word_bytes (*Split)(uint8x8x3_t)>
struct twelve_bit_pairs
{
    static constexpr int32_t bits_per_pixel = 12;
    static uint8x16_t to8(const uint8_t* in) noexcept
    {
        const word_bytes w = Split(vld3_u8(in));
        const uint8x8x2_t pixels = vzip_u8(w.even_high, w.odd_high);
        return vcombine_u8(pixels.val[0], pixels.val[1]);
    }
    static void to16(const uint8_t* in, uint8_t* out) noexcept
    {
        const word_bytes w = Split(vld3_u8(in));
        const uint8x8x4_t words = {{w.even_low, w.even_high, w.odd_low, w.odd_high}};
        vst4_u8(out, words);
    }
};

// Bytes 0 and 1 the top 8 bits, byte 2 the low nibbles, the even pixel's first.
inline word_bytes split_mipi12(uint8x8x3_t b) noexcept
{
    return {vshl_n_u8(b.val[2], 4), b.val[0], vand_u8(b.val[2], vdup_n_u8(0xF0)), b.val[1]};
}

// Bytes 0 and 2 the top 8 bits, byte 1 the low nibbles, the even pixel's first.
inline word_bytes split_packed12(uint8x8x3_t b) noexcept
{
    return {vshl_n_u8(b.val[1], 4), b.val[0], vand_u8(b.val[1], vdup_n_u8(0xF0)), b.val[2]};
}

// One little-endian 24-bit number: the even pixel in bits 0-11, the odd one in bits 12-23.
inline word_bytes split_packed12_lsb(uint8x8x3_t b) noexcept
{
    return {vshl_n_u8(b.val[0], 4), vorr_u8(vshr_n_u8(b.val[0], 4), vshl_n_u8(b.val[1], 4)),
            vand_u8(b.val[1], vdup_n_u8(0xF0)), b.val[2]};
}

// The layouts in packing-class order.
using layouts = std::tuple<low_bits_in_words<10>, mipi10, packed10_lsb, low_bits_in_words<12>,
                           twelve_bit_pairs<split_mipi12>, twelve_bit_pairs<split_packed12>,
                           twelve_bit_pairs<split_packed12_lsb>>;

} // namespace pixel_convert::neon::unpack
