#pragma once

#include "img/img_descriptor.h"
#include "img/img_type.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace img {

// The long name of a FourCC, "NULL" for 0, empty for a FourCC the table lacks.
std::string_view fourcc_name(uint32_t fourcc) noexcept;

// "NULL", a few common names, otherwise the four characters in memory order.
std::string fourcc_short_name(uint32_t fourcc);

// "[name] (width/height)"
std::string img_type_to_string(const img_type& type);

// "[name] (width/height) [data size]"
std::string img_descriptor_to_string(const img_descriptor& image);

} // namespace img
