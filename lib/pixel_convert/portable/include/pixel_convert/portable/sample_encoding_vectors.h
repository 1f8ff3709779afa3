#pragma once

#include "pixel_convert/portable/byte_vectors.h"
#include "pixel_convert/vector_types.h"
#include "pixel_convert/portable/sample_encodings.h"
#include <img/vector_shuffle.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The sample encodings sixteen samples at a time (a whole number of groups of every encoding), the same bytes
// as the group by group `pack` of sample_encodings.h. Each packing builds its groups in 32- or 64-bit lanes,
// puts the 64-bit lanes in pixel order and drops their spare bytes with one shuffle per 16-byte half; each
// half is stored with a 16-byte store, so a packed store also writes `spare` bytes past its own, which the
// next pixels of the row must overwrite.
namespace pixel_convert::portable {


// Sixteen 16-bit samples, each in the high half of a 32-bit lane (the low halves are not cleared): `even`
// holds the samples of pixels 0, 2, 8, 10, 4, 6, 12, 14 and `odd` those of the pixel after each. Adjacent
// pixels share a lane, so that pairs and groups of four can be packed lane by lane; this order is the one
// that a shuffle within 16-byte halves of the lanes of two 8-pixel vectors gives.
struct sample_pairs16
{
    u32x8 even;
    u32x8 odd;
};

// Each pair's samples shifted down by `Shift`, even in the low half of the lane and odd in the high half.
// (Vectors are returned through references: these helpers run inside functions built for several x86 levels.)
template <int Shift>
[[gnu::always_inline]] inline void join_pairs(const sample_pairs16& pairs, u32x8& joined) noexcept
{
    joined = pairs.even >> (16 + Shift) | (pairs.odd >> Shift & 0xFFFF0000);
}

// The 64-bit lanes of four pixels each, from the order of sample_pairs16 to pixel order, then shuffled by
// `mask` in each 16-byte half.
[[gnu::always_inline]] inline void in_pixel_order(const u32x8& groups, const u8x32& mask, u8x32& bytes) noexcept
{
    const u64x4 quads = reinterpret_cast<u64x4>(groups);
    bytes = IMG_VECTOR_SHUFFLE(reinterpret_cast<u8x32>(__builtin_shufflevector(quads, quads, 0, 2, 1, 3)), mask);
}

// The two 16-byte halves of `packed`, each holding `bytes` encoded bytes first, stored one after the other.
[[gnu::always_inline]] inline void store_packed_halves(uint8_t* out, const u8x32& packed, int bytes) noexcept
{
    std::memcpy(out, &packed, 16);
    std::memcpy(out + bytes, reinterpret_cast<const uint8_t*>(&packed) + 16, 16);
}

// The bytes of a shuffle mask that is the same in both 16-byte halves: byte i of a half takes byte index(i)
// of that half.
template <typename Index>
constexpr std::array<uint8_t, 32> mask_per_half(Index index) noexcept
{
    std::array<uint8_t, 32> mask{};
    for (int half = 0; half < 2; ++half)
        for (int i = 0; i < 16; ++i)
            mask[static_cast<size_t>(16 * half + i)] = static_cast<uint8_t>(16 * half + index(i));
    return mask;
}

// Keeps `Take` bytes of every `Lane`-byte lane of each half, in order.
template <int Lane, int Take>
inline constexpr u8x32 compaction_mask = constant_vector<u8x32, mask_per_half([](int i) {
    return i / Take < 16 / Lane ? Lane * (i / Take) + i % Take : 0;
})>::value;

template <typename Encoding>
struct encoded16;

// The high bytes.
template <>
struct encoded16<encode_bits8>
{
    static constexpr int spare = 8;
    static void store(uint8_t* out, const sample_pairs16& pairs) noexcept
    {
        constexpr u8x32 high_bytes =
            constant_vector<u8x32, mask_per_half([](int i) { return i < 8 ? 2 * i + 1 : 0; })>::value;
        u32x8 samples;
        join_pairs<0>(pairs, samples);
        u8x32 bytes;
        in_pixel_order(samples, high_bytes, bytes);
        store_packed_halves(out, bytes, 8);
    }
};

template <int Shift>
struct encoded16_unpacked
{
    static constexpr int spare = 0;
    static void store(uint8_t* out, const sample_pairs16& pairs) noexcept
    {
        constexpr u8x32 as_is = constant_vector<u8x32, mask_per_half([](int i) { return i; })>::value;
        u32x8 values;
        join_pairs<Shift>(pairs, values);
        u8x32 bytes;
        in_pixel_order(values, as_is, bytes);
        std::memcpy(out, &bytes, sizeof bytes);
    }
};

template <>
struct encoded16<encode_bits16> : encoded16_unpacked<0>
{};
template <>
struct encoded16<encode_bits10_in16> : encoded16_unpacked<6>
{};
template <>
struct encoded16<encode_bits12_in16> : encoded16_unpacked<4>
{};

// One little-endian 40-bit stream per four pixels: the 10-bit values of each pair joined in a 32-bit lane,
// then the two pairs of a 64-bit lane.
template <>
struct encoded16<encode_packed10>
{
    static constexpr int spare = 6;
    static void store(uint8_t* out, const sample_pairs16& pairs) noexcept
    {
        const u64x4 joined = reinterpret_cast<u64x4>(pairs.even >> 22 | (pairs.odd >> 12 & 0xFFC00));
        const u64x4 streams = (joined & 0xFFFFF) | (joined >> 12 & 0xFFFFF00000);
        u8x32 bytes;
        in_pixel_order(reinterpret_cast<u32x8>(streams), compaction_mask<8, 5>, bytes);
        store_packed_halves(out, bytes, 10);
    }
};

// The four high bytes (value >> 2 is the sample's high byte), then the four low bit pairs gathered into a
// byte that takes the place of the first sample's low byte. The gathering leaves other bits only in the low
// bytes of the other samples, which are dropped.
template <>
struct encoded16<encode_mipi10>
{
    static constexpr int spare = 6;
    static void store(uint8_t* out, const sample_pairs16& pairs) noexcept
    {
        u32x8 samples;
        join_pairs<0>(pairs, samples);
        const u32x8 low_pairs = samples >> 6 & 0x00030003;
        const u64x4 low_quads = reinterpret_cast<u64x4>(low_pairs | low_pairs >> 14);
        const u64x4 groups = (reinterpret_cast<u64x4>(samples) & 0xFF00FF00FF00FF00) | low_quads | low_quads >> 28;
        constexpr u8x32 order = constant_vector<u8x32, mask_per_half([](int i) {
            constexpr int at[] = {1, 3, 5, 7, 0};
            return i / 5 < 2 ? 8 * (i / 5) + at[i % 5] : 0;
        })>::value;
        u8x32 bytes;
        in_pixel_order(reinterpret_cast<u32x8>(groups), order, bytes);
        store_packed_halves(out, bytes, 10);
    }
};

// One little-endian 24-bit stream per two pixels, in a 32-bit lane.
template <>
struct encoded16<encode_packed12_lsb>
{
    static constexpr int spare = 4;
    static void store(uint8_t* out, const sample_pairs16& pairs) noexcept
    {
        const u32x8 streams = pairs.even >> 20 | (pairs.odd >> 8 & 0xFFF000);
        u8x32 bytes;
        in_pixel_order(streams, compaction_mask<4, 3>, bytes);
        store_packed_halves(out, bytes, 12);
    }
};

// The two high bytes and the byte of both low nibbles, which takes the place of the first sample's low byte
// (the second nibble is also left in the second sample's low byte, which is dropped); the two layouts differ
// only in the order of the three bytes.
template <int First, int Second, int Third>
struct encoded16_nibble_pairs
{
    static constexpr int spare = 4;
    static void store(uint8_t* out, const sample_pairs16& pairs) noexcept
    {
        u32x8 samples;
        join_pairs<0>(pairs, samples);
        const u32x8 nibbles = samples >> 4 & 0x000F000F;
        const u32x8 groups = (samples & 0xFF00FF00) | nibbles | nibbles >> 12;
        constexpr u8x32 order = constant_vector<u8x32, mask_per_half([](int i) {
            constexpr int at[] = {First, Second, Third};
            return i / 3 < 4 ? 4 * (i / 3) + at[i % 3] : 0;
        })>::value;
        u8x32 bytes;
        in_pixel_order(groups, order, bytes);
        store_packed_halves(out, bytes, 12);
    }
};

template <>
struct encoded16<encode_packed12> : encoded16_nibble_pairs<1, 0, 3>
{};
template <>
struct encoded16<encode_mipi12> : encoded16_nibble_pairs<1, 3, 0>
{};

} // namespace pixel_convert::portable
