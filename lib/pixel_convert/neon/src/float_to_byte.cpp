/*
 * Scales rows of float samples to bytes with one factor worked out per call from the gain, and
 * hands images too narrow for the vector loop whole to the portable routine.
 */
#include "pixel_convert/neon/neon_adjustments.h"
#include "pixel_convert/neon/neon_blocks.h"
#include "pixel_convert/neon/neon_intrinsics.h"

#include <img/portable_math.h>
#include <pixel_convert/portable/adjustment_slots.h>
#include <pixel_convert/portable/image_rows.h>

// Float samples to bytes with a gain in decibels, 16 per step: v x (g x 255), truncated toward zero with
// saturation (NaN gives 0), then limited to 0 .. 255.
namespace pixel_convert::neon {
namespace {

// The conversion to int32 cuts the fraction; the narrowing then turns negatives into 0 and caps at
// 65535, so the caller's second narrowing only has to cap at 255.
inline uint16x4_t to_u16(float32x4_t v, float32x4_t c) noexcept
{
    return vqmovun_s32(vcvtq_s32_f32(vmulq_f32(v, c)));
}

void float_row_to_bytes(uint8_t* dst, const uint8_t* src, int32_t width, float32x4_t c) noexcept
{
    const auto* in = reinterpret_cast<const float*>(src);
    for_each_block<16>(width, [&](int32_t x) {
        const uint16x8_t low = vcombine_u16(to_u16(vld1q_f32(in + x), c), to_u16(vld1q_f32(in + x + 4), c));
        const uint16x8_t high = vcombine_u16(to_u16(vld1q_f32(in + x + 8), c), to_u16(vld1q_f32(in + x + 12), c));
        vst1q_u8(dst + x, vcombine_u8(vqmovn_u16(low), vqmovn_u16(high)));
    });
}

} // namespace

void neon_pwl_fccfloat_to_fcc8(img::img_descriptor dst, img::img_descriptor src, const transform_params& params)
{
    if (dst.width < adjustment_min_width) {
        portable::float_to_u8_with_gain(dst, src, params);
        return;
    }
    // A gain of 0 dB gives c = 255, so 0.5 becomes 127.5 and is stored as 127.
    const float32x4_t c = vdupq_n_f32(img::math::pow(10.f, params.gain_db / 20.f) * 255.f);
    for (int32_t y = 0; y < dst.height; ++y)
        float_row_to_bytes(portable::row_of(dst, y), portable::row_of(src, y), dst.width, c);
}

} // namespace pixel_convert::neon
