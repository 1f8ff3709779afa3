#pragma once

#include <pixel_convert/conversion_backend_table.h>

// The NEON backend's conversions decided by code: 10- and 12-bit sources unpacked to 16 and to 8 bits.
namespace pixel_convert::neon {

conversion_fn neon_unpack_to_16bit_resolver(const img::img_type& dst, const img::img_type& src);
conversion_fn neon_unpack_to_8bit_resolver(const img::img_type& dst, const img::img_type& src);

} // namespace pixel_convert::neon
