/*
 * Turns FourCC codes, image types and descriptors into readable text. A code is looked up in the
 * PFNC table first; the short form, which gives some text for every code, stands in when the table
 * has no name. The descriptor's text is its type's text followed by the data size.
 */
#include "img/fourcc_names.h"

#include "img/fourcc.h"
#include "img/pfnc_fourcc_table.h"

#include <algorithm>
#include <array>
#include <string>

namespace img {
namespace {

constexpr std::string_view null_name = "NULL";

struct short_name
{
    uint32_t fourcc;
    std::string_view name;
};

constexpr std::array short_names = {
    short_name{make_fourcc("BGR3"), "BGR24"},
    short_name{make_fourcc("BGR4"), "BGRA32"},
    short_name{make_fourcc("RGB6"), "BGRA64"},
};

std::string dimensions_text(int32_t width, int32_t height)
{
    return std::to_string(width) + '/' + std::to_string(height);
}

} // namespace

std::string_view fourcc_name(uint32_t fourcc) noexcept
{
    if (fourcc == 0)
        return null_name;
    const auto row = std::ranges::find(pfnc_fourcc_table, fourcc, &pfnc_fourcc_row::fourcc);
    // An empty view marks a code without a name; img_type_to_string tests for it to choose the
    // short form.
    return row != pfnc_fourcc_table.end() ? row->name : std::string_view{};
}

std::string fourcc_short_name(uint32_t fourcc)
{
    if (fourcc == 0)
        return std::string{null_name};
    const auto known = std::ranges::find(short_names, fourcc, &short_name::fourcc);
    if (known != short_names.end())
        return std::string{known->name};
    // The lowest byte is the first character, so 0x30303859 becomes Y800. Unprintable bytes go in
    // unchanged.
    std::string text(4, '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>((fourcc >> (8 * i)) & 0xFF);
    return text;
}

std::string img_type_to_string(const img_type& type)
{
    const auto name = fourcc_name(type.fourcc);
    const auto format_text = name.empty() ? fourcc_short_name(type.fourcc) : std::string{name};
    return '[' + format_text + "] (" + dimensions_text(type.width, type.height) + ')';
}

std::string img_descriptor_to_string(const img_descriptor& image)
{
    return img_type_to_string(img_type_of(image)) + " [" + std::to_string(image.data_size) + ']';
}

} // namespace img
