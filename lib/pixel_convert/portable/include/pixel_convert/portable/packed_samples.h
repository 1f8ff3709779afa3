/*
 * Unpacks rows of 10- and 12-bit samples into 16-bit values, choosing the layout by type. Each
 * decoding pairs a compile-time shape with a stateless unpack that reads a full group's bytes and
 * fills a full group of values. with_decoding turns a run-time packing into such a type, so the
 * choice can be made outside the pixel loop. read_decoded_row then walks the row group by group,
 * and decoded_value_at runs the same path over a single group.
 */
#pragma once

#include "pixel_convert/packing_class.h"
#include "pixel_convert/portable/colour_pixels.h"
#include "pixel_convert/portable/pixel_groups.h"

#include <cstdint>
#include <type_traits>

// Reading the 10- and 12-bit layouts back: each decoding turns one group of `bytes` bytes into `group`
// values of `value_bits` bits, the inverse of the encodings the Bayer and mono targets write.
namespace pixel_convert::portable {

template <int Group, int Bytes, int ValueBits>
struct decoding_shape
{
    static constexpr int group = Group;
    static constexpr int bytes = Bytes;
    static constexpr int value_bits = ValueBits;
    static constexpr int bits_per_pixel = 8 * Bytes / Group;
};

struct decode_bits10_in16 : decoding_shape<1, 2, 10>
{
    // The mask drops the word's upper six bits, so the value stays within 0 to 1023 whatever they
    // hold.
    static void unpack(const uint8_t* in, uint16_t* v) noexcept { v[0] = load_u16(in) & 0x3FF; }
};

struct decode_bits12_in16 : decoding_shape<1, 2, 12>
{
    static void unpack(const uint8_t* in, uint16_t* v) noexcept { v[0] = load_u16(in) & 0xFFF; }
};

struct decode_mipi10 : decoding_shape<4, 5, 10>
{
    static void unpack(const uint8_t* in, uint16_t* v) noexcept
    {
        // Byte 4 holds the low bit pairs, pixel 0 lowest: for k = 1, in[1] = 0x80 and in[4] = 0x04
        // give 512 + 1 = 513.
        for (int k = 0; k < 4; ++k)
            v[k] = static_cast<uint16_t>(in[k] << 2 | (in[4] >> (2 * k) & 3));
    }
};

struct decode_packed10_lsb : decoding_shape<4, 5, 10>
{
    static void unpack(const uint8_t* in, uint16_t* v) noexcept
    {
        // Forty bits do not fit a 32-bit word, and values straddle bytes: value 1 takes bits 10 to
        // 19, from bytes 1 and 2.
        uint64_t stream = 0;
        for (int i = 0; i < 5; ++i)
            stream |= uint64_t{in[i]} << (8 * i);
        for (int k = 0; k < 4; ++k)
            v[k] = static_cast<uint16_t>(stream >> (10 * k) & 0x3FF);
    }
};

struct decode_mipi12 : decoding_shape<2, 3, 12>
{
    static void unpack(const uint8_t* in, uint16_t* v) noexcept
    {
        // A lone last pixel has only in[0] inside the line and in[2] zeroed, so 0xAB reads as
        // 0xAB0.
        v[0] = static_cast<uint16_t>(in[0] << 4 | (in[2] & 0x0F));
        v[1] = static_cast<uint16_t>(in[1] << 4 | in[2] >> 4);
    }
};

struct decode_packed12 : decoding_shape<2, 3, 12>
{
    static void unpack(const uint8_t* in, uint16_t* v) noexcept
    {
        v[0] = static_cast<uint16_t>(in[0] << 4 | (in[1] & 0x0F));
        v[1] = static_cast<uint16_t>(in[2] << 4 | in[1] >> 4);
    }
};

struct decode_packed12_lsb : decoding_shape<2, 3, 12>
{
    static void unpack(const uint8_t* in, uint16_t* v) noexcept
    {
        // Here the first byte holds the low bits, so a lone last pixel loses its top four instead:
        // 0xAB reads as 0x0AB.
        v[0] = static_cast<uint16_t>((in[1] & 0x0F) << 8 | in[0]);
        v[1] = static_cast<uint16_t>(in[2] << 4 | in[1] >> 4);
    }
};

// Calls visit(std::type_identity<Decoding>{}) for a packing of classes 0 to 6; class 7 has no decoding.
template <typename Visitor>
constexpr auto with_decoding(packing kind, Visitor&& visit)
{
    switch (kind) {
    case packing::bits10_in16: return visit(std::type_identity<decode_bits10_in16>{});
    case packing::mipi10: return visit(std::type_identity<decode_mipi10>{});
    case packing::packed10_lsb: return visit(std::type_identity<decode_packed10_lsb>{});
    case packing::bits12_in16: return visit(std::type_identity<decode_bits12_in16>{});
    case packing::mipi12: return visit(std::type_identity<decode_mipi12>{});
    case packing::packed12: return visit(std::type_identity<decode_packed12>{});
    case packing::packed12_lsb:
    case packing::none: break;
    }
    // Ends every path with a value; packing::none also arrives here and is visited as
    // packed12_lsb. The return type is deduced, so visit must return the same type for each
    // decoding.
    return visit(std::type_identity<decode_packed12_lsb>{});
}

// Each value of a row in turn: take(x, value) for x = 0 .. width - 1, never reading past the line.
template <typename Decoding, typename Take>
inline void read_decoded_row(const uint8_t* src, int32_t width, Take&& take) noexcept
{
    read_grouped_row<Decoding::group, Decoding::bytes, Decoding::bits_per_pixel>(
        src, width, [&](int32_t x, int32_t count, const uint8_t* in) {
            uint16_t values[Decoding::group];
            Decoding::unpack(in, values);
            // In an incomplete last group unpack still fills all the values, but only the first
            // count belong to the row.
            for (int32_t i = 0; i < count; ++i)
                take(x + i, values[i]);
        });
}

// The value of pixel x of a row whose line holds at least x + 1 pixels of `width`.
template <typename Decoding>
inline uint16_t decoded_value_at(const uint8_t* row, int32_t x, int32_t width) noexcept
{
    // Only whole groups can be unpacked, so start at the group holding x: with groups of 4 in 5
    // bytes, x = 6 gives first = 4, byte offset 5 and index 2.
    const int32_t first = x - x % Decoding::group;
    uint16_t value = 0;
    // Cutting the count at the row's end sends a partial group through the zero-filled copy, which
    // keeps the read inside the line.
    const int32_t count = width - first < Decoding::group ? width - first : Decoding::group;
    read_decoded_row<Decoding>(row + first / Decoding::group * Decoding::bytes, count,
                               [&](int32_t i, uint16_t v) {
                                   if (first + i == x)
                                       value = v;
                               });
    return value;
}

} // namespace pixel_convert::portable
