/*
 * Chooses the conversion function for a pair of images by asking a fixed sequence of backend
 * tables. collect_backend_tables cuts the sequence down to what the given CPU features allow, and
 * the two find functions walk the list that state.backends points to. The order of collection is
 * therefore also the order of preference.
 */
#include "img_pipe/backend_dispatch.h"

#include <pixel_convert/neon/neon_registry.h>
#include <pixel_convert/portable/portable_registry.h>

#include <array>

namespace img_pipe {
namespace {

using backend_getter = pixel_convert::conversion_backend_table (*)();

// Backends in search order: the most specialised first, the portable one, which serves everything, last.
constexpr std::array<backend_getter, 2> backend_getters = {pixel_convert::neon::get_neon_backend_table,
                                                          pixel_convert::portable::get_portable_backend_table};

// The first function a backend's search gives for the pair, backends in list order.
template <typename Search>
auto first_of_backends(const transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                       Search search) noexcept -> decltype(search({}, {}, {}))
{
    // A state without a list gives the same null as a pair that no backend serves, so callers have
    // one case to test.
    if (state.backends == nullptr)
        return nullptr;
    const auto dst_type = img::img_type_of(dst);
    const auto src_type = img::img_type_of(src);
    for (const auto& backend : *state.backends) {
        if (const auto fn = search(backend, dst_type, src_type))
            return fn;
    }
    return nullptr;
}

} // namespace

backend_list collect_backend_tables(uint32_t features)
{
    backend_list list;
    for (const auto getter : backend_getters) {
        auto table = getter();
        // A table is kept only when each bit of its mask is present in features. Mask 6 against
        // features 5 leaves 2 and is dropped; mask 0 passes with any features.
        if ((table.cpu_mask & ~features) == 0)
            list.push_back(table);
    }
    return list;
}

pixel_convert::conversion_fn find_conversion(const transform_state& state, const img::img_descriptor& dst,
                                             const img::img_descriptor& src) noexcept
{
    return first_of_backends(state, dst, src, pixel_convert::find_backend_conversion);
}

pixel_convert::param_conversion_fn find_param_conversion(const transform_state& state,
                                                         const img::img_descriptor& dst,
                                                         const img::img_descriptor& src) noexcept
{
    return first_of_backends(state, dst, src, pixel_convert::find_backend_param_conversion);
}

} // namespace img_pipe
