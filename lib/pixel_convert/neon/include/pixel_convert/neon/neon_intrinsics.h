#pragma once

// The NEON intrinsics: native on aarch64, emulated by SIMDe elsewhere so the backend builds and is tested on
// every machine.
#if defined(__aarch64__) || defined(_M_ARM64)
#include <arm_neon.h>
#else
#ifndef SIMDE_ENABLE_NATIVE_ALIASES
#define SIMDE_ENABLE_NATIVE_ALIASES
#endif
#include <simde/arm/neon.h>
#include <pixel_convert/fused_multiply_add.h>
#endif

namespace pixel_convert::neon {

// a + b * c rounded once. The emulated vfmaq_f32 is not fused unless the compiler targets FMA, so the
// kernels call this and never vfmaq_f32 itself.
inline float32x4_t fused_multiply_add(float32x4_t a, float32x4_t b, float32x4_t c) noexcept
{
#if defined(__aarch64__) || defined(_M_ARM64)
    return vfmaq_f32(a, b, c);
#else
    float lanes_a[4], lanes_b[4], lanes_c[4];
    vst1q_f32(lanes_a, a);
    vst1q_f32(lanes_b, b);
    vst1q_f32(lanes_c, c);
    for (int i = 0; i < 4; ++i)
        lanes_a[i] = pixel_convert::exact_fmaf(lanes_b[i], lanes_c[i], lanes_a[i]);
    return vld1q_f32(lanes_a);
#endif
}

// a / b per lane; the emulation has no vdivq_f32.
inline float32x4_t divide(float32x4_t a, float32x4_t b) noexcept
{
#if defined(__aarch64__) || defined(_M_ARM64)
    return vdivq_f32(a, b);
#else
    float lanes_a[4], lanes_b[4];
    vst1q_f32(lanes_a, a);
    vst1q_f32(lanes_b, b);
    for (int i = 0; i < 4; ++i)
        lanes_a[i] /= lanes_b[i];
    return vld1q_f32(lanes_a);
#endif
}

} // namespace pixel_convert::neon
