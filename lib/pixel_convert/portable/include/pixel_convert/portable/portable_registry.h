#pragma once

#include <pixel_convert/conversion_backend_table.h>

#include <array>

// The portable backend: what it publishes and the lists its table is made of.
namespace pixel_convert::portable {

inline constexpr uint32_t portable_cpu_mask = 1;

extern const std::array<dynamic_resolver, 3> portable_dynamic_resolvers;
extern const std::array<param_resolver, 2> portable_param_resolvers;
extern const std::array<table_getter, 36> portable_table_getters;
extern const std::array<param_table_getter, 3> portable_by_matrix_getters;

// The by-edge demosaic table.
param_conversion_table portable_by_edge_table();

// Demosaic lookups of the two slots; null when no row serves the pair.
demosaic_fn portable_find_by_matrix(img::img_type dst, img::img_type src) noexcept;
demosaic_fn portable_find_by_edge(img::img_type dst, img::img_type src) noexcept;

// Unpacking of the 10- and 12-bit layouts to 16-bit words and to bytes; null unless the sizes are equal, the
// target is a 16-bit (8-bit) Bayer, mono or raw format and the source a 10- or 12-bit layout.
conversion_fn unpack_to_16bit_resolver(const img::img_type& dst, const img::img_type& src);
conversion_fn unpack_to_8bit_resolver(const img::img_type& dst, const img::img_type& src);

// PWL decompanding with parameters: to "RGf0" with white-balance gains, and to "RGGB" through the white-balance
// tables the record points to; null unless the sizes are equal and the source is "PWL1", "PWL2" or "PWL3".
param_conversion_fn pwl_to_float_with_gains_resolver(const img::img_type& dst, const img::img_type& src);
param_conversion_fn pwl_to_rggb_resolver(const img::img_type& dst, const img::img_type& src);

// A copy of the backend's table; the first call fills its lists, safely when several threads call at once.
conversion_backend_table get_portable_backend_table();

} // namespace pixel_convert::portable
