#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace VirtualCamera {

// Transport type of a virtual interface; the names are the GenTL standard's TL type strings.
enum class interface_tl_type : uint32_t {
    Unknown = 0,
    Mixed = 1,
    Custom = 2,
    GEV = 3,
    CL = 4,
    IIDC = 5,
    UVC = 6,
    CXP = 7,
    CLHS = 8,
    U3V = 9,
    Ethernet = 10,
    PCI = 11,
};

// Exact, case-sensitive; every other text (the empty one and "Unknown" included) is Unknown.
interface_tl_type parse_interface_type(std::string_view tl_type) noexcept;
// The TL type string of a code; codes outside the table give "Unknown".
std::string_view interface_type_name(interface_tl_type code) noexcept;

} // namespace VirtualCamera
