#pragma once

#include "conversion_test_support.h"

#include <pixel_convert/neon/neon_registry.h>
#include <pixel_convert/portable/portable_registry.h>

namespace pixel_convert_test {

// Converts through one backend as the pipeline searches it, tables and then resolvers; false when it declines.
inline bool convert_with(const pixel_convert::conversion_backend_table& backend, test_image& dst, test_image& src)
{
    const auto fn = pixel_convert::find_backend_conversion(backend, dst.type(), src.type());
    if (fn == nullptr)
        return false;
    fn(dst.descriptor(), src.descriptor());
    return true;
}

inline bool convert_by_backend(test_image& dst, test_image& src)
{
    return convert_with(pixel_convert::portable::get_portable_backend_table(), dst, src);
}

inline bool neon_convert(test_image& dst, test_image& src)
{
    return convert_with(pixel_convert::neon::get_neon_backend_table(), dst, src);
}

} // namespace pixel_convert_test
