/*
 * Finds the function for a destination and source within one backend. Plain conversions search the
 * fixed tables first, then ask the resolvers; conversions with parameters have resolvers only. The
 * first hit wins, so list order is priority, and null means the backend has no match.
 */
#include "pixel_convert/conversion_backend_table.h"

namespace pixel_convert {
namespace {

// The first non-null result of a resolver list; null entries are resolvers a backend does not have.
template <typename Resolver>
auto first_resolved(std::span<const Resolver> resolvers, const img::img_type& dst, const img::img_type& src) noexcept
    -> decltype(resolvers[0](dst, src))
{
    for (const auto resolver : resolvers) {
        if (resolver == nullptr)
            continue;
        // A resolver declines a pair by returning null, and the search goes on.
        if (const auto fn = resolver(dst, src))
            return fn;
    }
    return nullptr;
}

} // namespace

conversion_fn find_backend_conversion(const conversion_backend_table& backend, const img::img_type& dst,
                                      const img::img_type& src) noexcept
{
    for (const auto getter : backend.table_getters) {
        if (getter == nullptr)
            continue;
        const auto table = getter();
        // A table row hides any resolver for the same pair and size.
        if (const auto* row = find_conversion_entry(table.data(), table.size(), dst, src))
            return row->fn;
    }
    return first_resolved(backend.dynamic_resolvers, dst, src);
}

param_conversion_fn find_backend_param_conversion(const conversion_backend_table& backend, const img::img_type& dst,
                                                  const img::img_type& src) noexcept
{
    return first_resolved(backend.param_resolvers, dst, src);
}

} // namespace pixel_convert
