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
#include <bit>
#include <cmath>
#include <cstdint>
#endif

namespace pixel_convert::neon {

#if !defined(__aarch64__) && !defined(_M_ARM64)
// b * c + a rounded once, as the NEON instruction does, from double arithmetic alone: the C libraries' fmaf are
// not all exact (mingw-w64's rounds twice). The product of two floats is exact in a double; the sum is rounded to
// odd (a double whose last bit is set stands for every value between its neighbours), which rounds to the float
// nearest the exact sum.
inline float exact_fmaf(float b, float c, float a) noexcept
{
    const double product = static_cast<double>(b) * static_cast<double>(c);
    const double addend = a;
    const double sum = product + addend;
    if (!std::isfinite(sum))
        return static_cast<float>(sum);
    // What the rounded sum lost, exactly (two-sum).
    const double addend_part = sum - product;
    const double lost = (product - (sum - addend_part)) + (addend - addend_part);
    if (lost == 0.0 || (std::bit_cast<std::uint64_t>(sum) & 1) != 0)
        return static_cast<float>(sum);
    return static_cast<float>(std::nextafter(sum, lost > 0.0 ? HUGE_VAL : -HUGE_VAL));
}
#endif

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
        lanes_a[i] = exact_fmaf(lanes_b[i], lanes_c[i], lanes_a[i]);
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
