#pragma once

#include <cstdint>

namespace img_pipe {

// Feature bits a conversion backend may require.
enum cpu_feature : uint32_t {
    cpu_portable = 1,
    cpu_armv7_neon = 2,
    cpu_armv8_neon_a32 = 4,
    cpu_armv8_neon_a64 = 8,
};

// The feature set of the running processor; never 0, since portable code always runs.
uint32_t get_cpu_features() noexcept;

// Display name of the highest feature bit set; "Unspecified" when none is.
const char* cpu_feature_name(uint32_t flags) noexcept;

} // namespace img_pipe
