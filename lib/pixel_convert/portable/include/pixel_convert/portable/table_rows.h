#pragma once

#include <pixel_convert/conversion_entry.h>

#include <img/fourcc.h>

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

// Building conversion tables at compile time, from format names or lists of them.
namespace pixel_convert::portable {

// The sizes a row accepts.
struct row_size
{
    int32_t min_width = 1;
    int32_t min_height = 1;
    int32_t width_multiple = 1;
    int32_t height_multiple = 1;
};

inline constexpr row_size any_size{};

constexpr uint32_t fourcc_of(std::string_view name) noexcept
{
    return img::make_fourcc(name[0], name[1], name[2], name[3]);
}

template <typename Entry>
constexpr Entry sized_row(uint32_t dst, uint32_t src, row_size size, decltype(Entry::fn) fn) noexcept
{
    return {dst, src, size.min_width, size.min_height, size.width_multiple, size.height_multiple, fn};
}

constexpr conversion_entry table_row(const char (&dst)[5], const char (&src)[5], row_size size = any_size,
                                     conversion_fn fn = nullptr) noexcept
{
    return sized_row<conversion_entry>(img::make_fourcc(dst), img::make_fourcc(src), size, fn);
}

constexpr param_conversion_entry param_table_row(const char (&dst)[5], const char (&src)[5], row_size size,
                                                 demosaic_fn fn = nullptr) noexcept
{
    return sized_row<param_conversion_entry>(img::make_fourcc(dst), img::make_fourcc(src), size, fn);
}

// A destination of a parameter table with its kernel.
struct param_target
{
    std::string_view dst;
    demosaic_fn fn;
};

// One row per (target, source) pair: every source for the first target, then for the next.
template <size_t T, size_t S>
constexpr std::array<param_conversion_entry, T * S> param_rows_for_sources(const param_target (&targets)[T],
                                                                           const std::string_view (&sources)[S],
                                                                           row_size size)
{
    std::array<param_conversion_entry, T * S> rows{};
    size_t i = 0;
    for (const auto& target : targets)
        for (std::string_view source : sources)
            rows[i++] = sized_row<param_conversion_entry>(fourcc_of(target.dst), fourcc_of(source), size, target.fn);
    return rows;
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
    return sized_row<conversion_entry>(dst, src, {.min_width = multiple, .width_multiple = multiple}, fn);
}

} // namespace pixel_convert::portable
