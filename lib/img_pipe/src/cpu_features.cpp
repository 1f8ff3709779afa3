/*
 * Reports the processor features as a bit set fixed when the code is compiled, and names such a
 * set for display.
 */
#include "img_pipe/cpu_features.h"

namespace img_pipe {

uint32_t get_cpu_features() noexcept
{
#if defined(__aarch64__) || defined(_M_ARM64)
    // Advanced SIMD is part of every A64 processor, so nothing needs probing.
    return cpu_portable | cpu_armv7_neon | cpu_armv8_neon_a32 | cpu_armv8_neon_a64;
#else
    return cpu_portable;
#endif
}

const char* cpu_feature_name(uint32_t flags) noexcept
{
    struct named_bit
    {
        uint32_t bit;
        const char* name;
    };
    static constexpr named_bit names[] = {{cpu_armv8_neon_a64, "ARMv8 NEON A64"},
                                          {cpu_armv8_neon_a32, "ARMv8 NEON A32"},
                                          {cpu_armv7_neon, "ARMv7 NEON"},
                                          {cpu_portable, "ARM C"}};
    // The names run from the most specific feature down and the first match wins: a set holding
    // both A64 and portable is named ARMv8 NEON A64.
    for (const auto& n : names) {
        if ((flags & n.bit) != 0)
            return n.name;
    }
    return "Unspecified";
}

} // namespace img_pipe
