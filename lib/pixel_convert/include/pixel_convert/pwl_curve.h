#pragma once

#include <cstdint>

// The piecewise-linear curve that expands 12-bit sensor codes to 24-bit linear light.
namespace pixel_convert {

inline constexpr int pwl_code_count = 4096;

// The 24-bit linear value of a 12-bit code.
uint32_t pwl_decompand(int code) noexcept;

// The linear value scaled to [0, 1): pwl_decompand(code) x 2^-24.
float pwl_decompand_to_float(int code) noexcept;

// pwl_decompand_to_float of every code, built once per process on first use; safe to call from any thread.
const float* pwl_float_table() noexcept;

} // namespace pixel_convert
