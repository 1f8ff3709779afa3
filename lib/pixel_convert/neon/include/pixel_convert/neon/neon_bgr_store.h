#pragma once

#include "pixel_convert/neon/neon_intrinsics.h"

// Sixteen pixels of three channel vectors stored as "BGR3" (Bytes 3) or "BGR4" (Bytes 4, alpha 255).
namespace pixel_convert::neon {

template <int Bytes>
inline void store_bgr_block(uint8_t* out, uint8x16_t b, uint8x16_t g, uint8x16_t r) noexcept
{
    static_assert(Bytes == 3 || Bytes == 4);
    if constexpr (Bytes == 3) {
        const uint8x16x3_t pixels{{b, g, r}};
        vst3q_u8(out, pixels);
    } else {
        const uint8x16x4_t pixels{{b, g, r, vdupq_n_u8(255)}};
        vst4q_u8(out, pixels);
    }
}

} // namespace pixel_convert::neon
