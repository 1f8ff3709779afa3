#include "pixel_convert/conversion_backend_table.h"

namespace pixel_convert {

conversion_fn find_backend_conversion(const conversion_backend_table& backend, const img::img_type& dst,
                                      const img::img_type& src) noexcept
{
    for (const auto getter : backend.table_getters) {
        const auto table = getter();
        if (const auto* row = find_conversion_entry(table.data(), table.size(), dst, src))
            return row->fn;
    }
    for (const auto resolver : backend.dynamic_resolvers) {
        if (resolver == nullptr)
            continue;
        if (const auto fn = resolver(dst, src))
            return fn;
    }
    return nullptr;
}

param_conversion_fn find_backend_param_conversion(const conversion_backend_table& backend, const img::img_type& dst,
                                                  const img::img_type& src) noexcept
{
    for (const auto resolver : backend.param_resolvers) {
        if (resolver == nullptr)
            continue;
        if (const auto fn = resolver(dst, src))
            return fn;
    }
    return nullptr;
}

} // namespace pixel_convert
