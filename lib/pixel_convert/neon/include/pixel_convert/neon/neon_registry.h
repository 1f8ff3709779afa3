#pragma once

#include <pixel_convert/conversion_backend_table.h>

#include <array>

// The NEON backend: what it publishes and the lists its table is made of. It serves a subset of the portable
// backend's conversions, mostly from larger widths; whatever it declines falls through to the portable one.
namespace pixel_convert::neon {

inline constexpr uint32_t neon_cpu_mask = 8; // "ARMv8 NEON A64"

extern const std::array<dynamic_resolver, 2> neon_dynamic_resolvers;
extern const std::array<param_resolver, 2> neon_param_resolvers;
extern const std::array<table_getter, 21> neon_table_getters;

// A copy of the backend's table; the first call fills it, safely when several threads call at once.
conversion_backend_table get_neon_backend_table();

} // namespace pixel_convert::neon
