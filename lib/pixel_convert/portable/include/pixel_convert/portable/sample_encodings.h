#pragma once

#include "pixel_convert/portable/colour_pixels.h"
#include "pixel_convert/portable/pixel_groups.h"

#include <cstdint>
#include <type_traits>

// The sample encodings of the Bayer and mono formats. Every encoding takes 16-bit samples (an 8-bit value
// enters as value << 8) and packs `group` of them into `bytes` bytes; 10- and 12-bit values are the sample
// shifted down, truncated.
namespace pixel_convert::portable {

enum class sample_encoding { bits8, bits10_in16, bits12_in16, bits16, mipi10, packed10, packed12, mipi12, packed12_lsb };

template <int Group, int Bytes, int BitsPerPixel>
struct encoding_shape
{
    static constexpr int group = Group;
    static constexpr int bytes = Bytes;
    static constexpr int bits_per_pixel = BitsPerPixel;
};

constexpr uint16_t value10(uint16_t sample) noexcept { return sample >> 6; }
constexpr uint16_t value12(uint16_t sample) noexcept { return sample >> 4; }

struct encode_bits8 : encoding_shape<1, 1, 8>
{
    static void pack(const uint16_t* s, uint8_t* out) noexcept { out[0] = static_cast<uint8_t>(s[0] >> 8); }
};

struct encode_bits10_in16 : encoding_shape<1, 2, 16>
{
    static void pack(const uint16_t* s, uint8_t* out) noexcept { store_u16(out, value10(s[0])); }
};

struct encode_bits12_in16 : encoding_shape<1, 2, 16>
{
    static void pack(const uint16_t* s, uint8_t* out) noexcept { store_u16(out, value12(s[0])); }
};

struct encode_bits16 : encoding_shape<1, 2, 16>
{
    static void pack(const uint16_t* s, uint8_t* out) noexcept { store_u16(out, s[0]); }
};

// High bytes of the four values, then their low two bits in one byte.
struct encode_mipi10 : encoding_shape<4, 5, 10>
{
    static void pack(const uint16_t* s, uint8_t* out) noexcept
    {
        const uint16_t p[4] = {value10(s[0]), value10(s[1]), value10(s[2]), value10(s[3])};
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<uint8_t>(p[i] >> 2);
        out[4] = static_cast<uint8_t>((p[0] & 3) | (p[1] & 3) << 2 | (p[2] & 3) << 4 | (p[3] & 3) << 6);
    }
};

// One little-endian 40-bit stream, pixel 0 in the lowest bits.
struct encode_packed10 : encoding_shape<4, 5, 10>
{
    static void pack(const uint16_t* s, uint8_t* out) noexcept
    {
        const uint64_t stream = uint64_t{value10(s[0])} | uint64_t{value10(s[1])} << 10 |
                                uint64_t{value10(s[2])} << 20 | uint64_t{value10(s[3])} << 30;
        for (int i = 0; i < 5; ++i)
            out[i] = static_cast<uint8_t>(stream >> (8 * i));
    }
};

struct encode_packed12 : encoding_shape<2, 3, 12>
{
    static void pack(const uint16_t* s, uint8_t* out) noexcept
    {
        const uint16_t p0 = value12(s[0]), p1 = value12(s[1]);
        out[0] = static_cast<uint8_t>(p0 >> 4);
        out[1] = static_cast<uint8_t>((p0 & 0x0F) | (p1 & 0x0F) << 4);
        out[2] = static_cast<uint8_t>(p1 >> 4);
    }
};

struct encode_mipi12 : encoding_shape<2, 3, 12>
{
    static void pack(const uint16_t* s, uint8_t* out) noexcept
    {
        const uint16_t p0 = value12(s[0]), p1 = value12(s[1]);
        out[0] = static_cast<uint8_t>(p0 >> 4);
        out[1] = static_cast<uint8_t>(p1 >> 4);
        out[2] = static_cast<uint8_t>((p0 & 0x0F) | (p1 & 0x0F) << 4);
    }
};

// One little-endian 24-bit stream, pixel 0 in the lowest bits.
struct encode_packed12_lsb : encoding_shape<2, 3, 12>
{
    static void pack(const uint16_t* s, uint8_t* out) noexcept
    {
        const uint32_t stream = uint32_t{value12(s[0])} | uint32_t{value12(s[1])} << 12;
        for (int i = 0; i < 3; ++i)
            out[i] = static_cast<uint8_t>(stream >> (8 * i));
    }
};

// Calls visit(std::type_identity<Encoding>{}) with the encoding's type.
template <typename Visitor>
constexpr auto with_encoding(sample_encoding encoding, Visitor&& visit)
{
    switch (encoding) {
    case sample_encoding::bits8: return visit(std::type_identity<encode_bits8>{});
    case sample_encoding::bits10_in16: return visit(std::type_identity<encode_bits10_in16>{});
    case sample_encoding::bits12_in16: return visit(std::type_identity<encode_bits12_in16>{});
    case sample_encoding::bits16: return visit(std::type_identity<encode_bits16>{});
    case sample_encoding::mipi10: return visit(std::type_identity<encode_mipi10>{});
    case sample_encoding::packed10: return visit(std::type_identity<encode_packed10>{});
    case sample_encoding::packed12: return visit(std::type_identity<encode_packed12>{});
    case sample_encoding::mipi12: return visit(std::type_identity<encode_mipi12>{});
    case sample_encoding::packed12_lsb: return visit(std::type_identity<encode_packed12_lsb>{});
    }
    return visit(std::type_identity<encode_bits8>{});
}

// One-pixel encodings go two pixels at a time, so a row's even and odd columns are known at compile time.
template <typename Encoding>
struct pixel_pairs : encoding_shape<2, 2 * Encoding::bytes, Encoding::bits_per_pixel>
{
    static void pack(const uint16_t* s, uint8_t* out) noexcept
    {
        Encoding::pack(s, out);
        Encoding::pack(s + 1, out + Encoding::bytes);
    }
};

template <typename Encoding>
using row_groups = std::conditional_t<Encoding::group == 1, pixel_pairs<Encoding>, Encoding>;

// A row of the encoding from sample_at(x, i), the 16-bit sample of pixel x + i, where x is the first column
// of a group (always even) and i the index in the group. The pixels of an incomplete last group that lie
// outside the line are taken as 0 and their bytes are not stored.
template <typename Encoding, typename SampleAt>
inline void write_encoded_row(uint8_t* dst, int32_t width, SampleAt&& sample_at) noexcept
{
    using groups = row_groups<Encoding>;
    write_grouped_row<groups::group, groups::bytes, groups::bits_per_pixel>(
        dst, width, [&](int32_t x, int32_t count, uint8_t* out) {
            uint16_t samples[groups::group] = {};
            for (int32_t i = 0; i < count; ++i)
                samples[i] = sample_at(x, i);
            groups::pack(samples, out);
        });
}

// Rows of colour images go in blocks of `encoded_block` pixels, a whole number of groups of every encoding:
// fill_block(samples, x) writes the 16-bit samples of the block at column x, which are then encoded. The
// rest of the row takes sample_at(x, i) as write_encoded_row does.
inline constexpr int32_t encoded_block = 64;

template <typename Encoding, typename FillBlock, typename SampleAt>
inline void write_encoded_row_in_blocks(uint8_t* dst, int32_t width, FillBlock&& fill_block,
                                        SampleAt&& sample_at) noexcept
{
    static_assert(encoded_block * Encoding::bits_per_pixel % (8 * Encoding::group) == 0);
    alignas(32) uint16_t samples[encoded_block];
    int32_t x = 0;
    for (; x + encoded_block <= width; x += encoded_block) {
        fill_block(samples, x);
        write_encoded_row<Encoding>(dst + x * Encoding::bits_per_pixel / 8, encoded_block,
                                    [&samples](int32_t g, int32_t i) { return samples[g + i]; });
    }
    write_encoded_row<Encoding>(dst + x * Encoding::bits_per_pixel / 8, width - x,
                                [&](int32_t g, int32_t i) { return sample_at(x + g, i); });
}

} // namespace pixel_convert::portable
