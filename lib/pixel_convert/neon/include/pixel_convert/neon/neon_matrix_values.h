#pragma once

#include "pixel_convert/neon/neon_intrinsics.h"

// The value conversion of the matrix demosaic: a float sum is truncated toward zero (NaN gives 0), then clamped
// to the output's range.
namespace pixel_convert::neon {

// Sixteen values, four per vector, to bytes in [0, 255].
inline uint8x16_t matrix_values_to_u8(const float32x4_t (&v)[4]) noexcept
{
    uint16x4_t words[4];
    for (int i = 0; i < 4; ++i)
        words[i] = vqmovun_s32(vcvtq_s32_f32(v[i]));
    return vcombine_u8(vqmovn_u16(vcombine_u16(words[0], words[1])), vqmovn_u16(vcombine_u16(words[2], words[3])));
}

// Eight values to 16-bit samples in [0, 65535].
inline uint16x8_t matrix_values_to_u16(const float32x4_t (&v)[2]) noexcept
{
    return vcombine_u16(vqmovun_s32(vcvtq_s32_f32(v[0])), vqmovun_s32(vcvtq_s32_f32(v[1])));
}

// The high byte of each clamped 16-bit value, for 8-bit colour from 16-bit samples.
inline uint8x8_t matrix_high_bytes(uint16x8_t v) noexcept
{
    return vshrn_n_u16(v, 8);
}

} // namespace pixel_convert::neon
