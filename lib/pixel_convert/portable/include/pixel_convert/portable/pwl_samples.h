#pragma once

#include "pixel_convert/portable/colour_pixels.h"
#include "pixel_convert/portable/packed_samples.h"

#include <pixel_convert/pwl_curve.h>

#include <cstdint>

// The 12-bit codes of the three PWL layouts: "PWL1" packs two codes in three bytes as the 12-bit MIPI packing
// does, "PWL2" keeps a code in the low 12 bits of a little-endian word, "PWL3" in its high 12 bits.
namespace pixel_convert::portable {

struct pwl_packed12_codes
{
    // take(x, code) for x = 0 .. width - 1. A last code whose low bits lie past the line reads them as 0.
    template <typename Take>
    static void read_row(const uint8_t* row, int32_t width, Take&& take) noexcept
    {
        read_decoded_row<decode_mipi12>(row, width, take);
    }

    static uint16_t code_at(const uint8_t* row, int32_t x, int32_t width) noexcept
    {
        return decoded_value_at<decode_mipi12>(row, x, width);
    }
};

template <int Shift>
struct pwl_word_codes
{
    static uint16_t code_at(const uint8_t* row, int32_t x, int32_t /*width*/ = 0) noexcept
    {
        return static_cast<uint16_t>(load_u16(row + 2 * static_cast<ptrdiff_t>(x)) >> Shift & 0xFFF);
    }

    template <typename Take>
    static void read_row(const uint8_t* row, int32_t width, Take&& take) noexcept
    {
        for (int32_t x = 0; x < width; ++x)
            take(x, code_at(row, x));
    }
};

using pwl_low12_codes = pwl_word_codes<0>;
using pwl_high12_codes = pwl_word_codes<4>;

// The linear value of code i of a row: the float table's entry for it.
inline float pwl_sample_packed12(const uint8_t* row, int32_t i, int32_t width) noexcept
{
    return pwl_float_table()[pwl_packed12_codes::code_at(row, i, width)];
}

inline float pwl_sample_low12(const uint8_t* row, int32_t i) noexcept
{
    return pwl_float_table()[pwl_low12_codes::code_at(row, i)];
}

inline float pwl_sample_high12(const uint8_t* row, int32_t i) noexcept
{
    return pwl_float_table()[pwl_high12_codes::code_at(row, i)];
}

} // namespace pixel_convert::portable
