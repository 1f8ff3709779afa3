#pragma once

#include <pixel_convert/conversion_entry.h>

#include <img/fourcc.h>

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

// Building conversion tables at compile time from lists of format names.
namespace pixel_convert::portable {

constexpr uint32_t fourcc_of(std::string_view name) noexcept
{
    return img::make_fourcc(name[0], name[1], name[2], name[3]);
}

// One row per destination name from each source in turn: make_row(std::type_identity<Src>{}, name).
template <typename... Srcs, size_t N, typename MakeRow>
constexpr std::array<conversion_entry, N * sizeof...(Srcs)> rows_for_each_source(const std::string_view (&names)[N],
                                                                                 MakeRow make_row)
{
    std::array<conversion_entry, N * sizeof...(Srcs)> rows{};
    size_t i = 0;
    auto add_source = [&]<typename Src>(std::type_identity<Src> source) {
        for (std::string_view name : names)
            rows[i++] = make_row(source, name);
    };
    (add_source(std::type_identity<Srcs>{}), ...);
    return rows;
}

// The row of a layout from a source: sources that must fill whole pixel groups take widths that are a
// multiple of the group; the others accept any width.
enum class widths { any, whole_groups };

template <typename Encoding>
constexpr conversion_entry row_of_layout(uint32_t dst, uint32_t src, conversion_fn fn, widths accepted)
{
    const int32_t multiple = accepted == widths::whole_groups ? Encoding::group : 1;
    return {.dst = dst, .src = src, .min_width = multiple, .width_multiple = multiple, .fn = fn};
}

} // namespace pixel_convert::portable
