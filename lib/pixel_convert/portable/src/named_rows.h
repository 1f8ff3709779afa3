/*
 * Builds conversion table entries, with or without parameters, from two format names and a size
 * rule, all usable in constant expressions.
 */
#pragma once

#include <img/fourcc.h>
#include <pixel_convert/conversion_entry.h>

// Table rows written by FourCC name, with the sizes a row accepts.
namespace pixel_convert::portable::named {

struct row_size
{
    int32_t min_width = 1;
    int32_t min_height = 1;
    int32_t width_multiple = 1;
    int32_t height_multiple = 1;
};

inline constexpr row_size any_size{};

// The array type takes exactly four characters and the terminator, so a name such as "Y16 " must
// keep its trailing space; a shorter literal does not compile.
constexpr conversion_entry table_row(const char (&dst)[5], const char (&src)[5], row_size size = any_size,
                                     conversion_fn fn = nullptr) noexcept
{
    return {img::make_fourcc(dst), img::make_fourcc(src), size.min_width, size.min_height, size.width_multiple,
            size.height_multiple, fn};
}

// Unlike table_row, this one has no default size.
constexpr param_conversion_entry param_table_row(const char (&dst)[5], const char (&src)[5], row_size size,
                                                 param_conversion_fn fn = nullptr) noexcept
{
    return {img::make_fourcc(dst), img::make_fourcc(src), size.min_width, size.min_height, size.width_multiple,
            size.height_multiple, fn};
}

} // namespace pixel_convert::portable::named
