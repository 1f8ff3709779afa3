#pragma once

#include "pixel_convert/neon/neon_intrinsics.h"

#include <cstdint>

// One full vector of 8- or 16-bit samples, so that kernels written once for both sizes load and store by type.
namespace pixel_convert::neon {

inline uint8x16_t load_samples(const uint8_t* p) noexcept
{
    return vld1q_u8(p);
}

inline uint16x8_t load_samples(const uint16_t* p) noexcept
{
    return vld1q_u16(p);
}

inline void store_samples(uint8_t* p, uint8x16_t v) noexcept
{
    vst1q_u8(p, v);
}

inline void store_samples(uint16_t* p, uint16x8_t v) noexcept
{
    vst1q_u16(p, v);
}

} // namespace pixel_convert::neon
