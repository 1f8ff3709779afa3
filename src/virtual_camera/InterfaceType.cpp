/*
 * Converts between interface type codes and their text through one constant table: parsing
 * searches it by text, naming indexes it by code, and both fall back to Unknown.
 */
#include "virtual_camera/InterfaceType.h"

#include <algorithm>
#include <array>
#include <utility>

namespace VirtualCamera {

namespace {

// Entry i must hold the code with value i, because interface_type_name uses the code as an index:
// GEV is 3 and sits at index 3. Unknown must stay first, since the search skips that entry and
// naming falls back to it.
constexpr std::array<std::pair<interface_tl_type, std::string_view>, 12> type_names{{
    {interface_tl_type::Unknown, "Unknown"},
    {interface_tl_type::Mixed, "Mixed"},
    {interface_tl_type::Custom, "Custom"},
    {interface_tl_type::GEV, "GEV"},
    {interface_tl_type::CL, "CL"},
    {interface_tl_type::IIDC, "IIDC"},
    {interface_tl_type::UVC, "UVC"},
    {interface_tl_type::CXP, "CXP"},
    {interface_tl_type::CLHS, "CLHS"},
    {interface_tl_type::U3V, "U3V"},
    {interface_tl_type::Ethernet, "Ethernet"},
    {interface_tl_type::PCI, "PCI"},
}};

} // namespace

interface_tl_type parse_interface_type(std::string_view tl_type) noexcept
{
    const auto found = std::find_if(type_names.begin() + 1, type_names.end(),
                                    [&](const auto& entry) { return entry.second == tl_type; });
    return found == type_names.end() ? interface_tl_type::Unknown : found->first;
}

std::string_view interface_type_name(interface_tl_type code) noexcept
{
    const auto index = static_cast<uint32_t>(code);
    return index < type_names.size() ? type_names[index].second : type_names.front().second;
}

} // namespace VirtualCamera
