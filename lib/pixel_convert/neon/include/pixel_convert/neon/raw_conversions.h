#pragma once

#include <pixel_convert/conversion_backend_table.h>
#include <pixel_convert/transform_params.h>

#include <array>
#include <cstdint>

// The NEON backend's conversions decided by code: 10- and 12-bit sources unpacked to 16 and to 8 bits, and
// 16-bit and 10/12-bit sources converted to 8 bits with the white-balance gains applied in the same pass.
namespace pixel_convert::neon {

conversion_fn neon_unpack_to_16bit_resolver(const img::img_type& dst, const img::img_type& src);
conversion_fn neon_unpack_to_8bit_resolver(const img::img_type& dst, const img::img_type& src);

// From 32 pixels wide, for the 16-bit Bayer, mono and raw sources to their 8-bit form.
param_conversion_fn neon_wb_from_16bit_resolver(const img::img_type& dst, const img::img_type& src);
// From 16 pixels wide and in whole row pairs, for the unpacked and packed sources to the 8-bit targets.
param_conversion_fn neon_wb_unpack_resolver(const img::img_type& dst, const img::img_type& src);

// The gains of the four sites of a row pair: even row even and odd column, odd row even and odd column. Formats
// that are not Bayer count as green-blue.
std::array<float, 4> bayer_gain_quad(uint32_t src_fourcc, const transform_params& params) noexcept;

// Unpacks to 8 bits, then balances the result in place with the white-balance kernel that a backend offers for
// the destination; with `wb_enable` false the result stays unbalanced.
void unpack_then_whitebalance(img::img_descriptor dst, img::img_descriptor src, const transform_params& params);

} // namespace pixel_convert::neon
