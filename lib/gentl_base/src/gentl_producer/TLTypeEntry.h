#pragma once
#include <string_view>

namespace GenTL::Producer {

// The entry of a TLType or InterfaceType enumeration that names a TL type: the standard's entry
// names for GigE Vision and USB3 Vision, the type itself otherwise.
constexpr std::string_view tl_type_entry(std::string_view tl_type)
{
    if (tl_type == "GEV")
        return "GigEVision";
    if (tl_type == "U3V")
        return "USB3Vision";
    return tl_type;
}

} // namespace GenTL::Producer
