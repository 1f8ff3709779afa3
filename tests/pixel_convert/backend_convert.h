#pragma once

#include "conversion_test_support.h"

#include <pixel_convert/portable/portable_registry.h>

namespace pixel_convert_test {

// Converts through the portable backend as the pipeline searches it, tables and then resolvers.
inline bool convert_by_backend(test_image& dst, test_image& src)
{
    const auto fn = pixel_convert::find_backend_conversion(pixel_convert::portable::get_portable_backend_table(),
                                                           dst.type(), src.type());
    if (fn == nullptr)
        return false;
    fn(dst.descriptor(), src.descriptor());
    return true;
}

} // namespace pixel_convert_test
