/*
 * Looks up conversion functions by walking the state's backends in stored order, so an earlier
 * backend wins over a later one. The templates take a pointer to a table member, which lets one
 * search serve different slots: resolver slots are called with image types, plain slots are
 * returned as they stand. Null means nothing was found, so test the result before calling it.
 */
#pragma once

#include "img_pipe/transform_state.h"

#include <img/img_descriptor.h>
#include <pixel_convert/conversion_backend_table.h>

#include <cstdint>
#include <utility>

namespace img_pipe {

// The backends whose CPU mask fits the features, in the order they are searched.
backend_list collect_backend_tables(uint32_t features);

pixel_convert::conversion_fn find_conversion(const transform_state& state, const img::img_descriptor& dst,
                                             const img::img_descriptor& src) noexcept;
pixel_convert::param_conversion_fn find_param_conversion(const transform_state& state,
                                                         const img::img_descriptor& dst,
                                                         const img::img_descriptor& src) noexcept;

// The first non-null function a backend's resolver slot gives for the image(s).
template <typename Resolver>
auto call_backend_resolver(Resolver pixel_convert::conversion_backend_table::*slot, const transform_state& state,
                           const img::img_descriptor& image) noexcept -> decltype((std::declval<Resolver>())({}))
{
    // A missing backend list gives the same null as a failed search, so one check covers both.
    if (state.backends == nullptr)
        return nullptr;
    for (const auto& backend : *state.backends) {
        if (const auto resolver = backend.*slot) {
            // A null answer does not end the search: if the first backend's resolver rejects this
            // type, the second is asked.
            if (const auto fn = resolver(img::img_type_of(image)))
                return fn;
        }
    }
    return nullptr;
}

// Destination comes before source; both have the same type, so swapped arguments compile but look
// up the reverse conversion.
template <typename Resolver>
auto call_backend_resolver(Resolver pixel_convert::conversion_backend_table::*slot, const transform_state& state,
                           const img::img_descriptor& dst, const img::img_descriptor& src) noexcept
    -> decltype((std::declval<Resolver>())({}, {}))
{
    if (state.backends == nullptr)
        return nullptr;
    for (const auto& backend : *state.backends) {
        if (const auto resolver = backend.*slot) {
            if (const auto fn = resolver(img::img_type_of(dst), img::img_type_of(src)))
                return fn;
        }
    }
    return nullptr;
}

// The function in the slot of the first backend that has one.
template <typename Fn>
Fn find_backend_function(Fn pixel_convert::conversion_backend_table::*slot, const transform_state& state) noexcept
{
    if (state.backends == nullptr)
        return nullptr;
    for (const auto& backend : *state.backends) {
        // No image type is consulted, so the first filled slot hides those of later backends.
        if (const auto fn = backend.*slot)
            return fn;
    }
    return nullptr;
}

} // namespace img_pipe
