#pragma once
// The header of a GenApi document: the attributes of its RegisterDescription root.
#include <array>
#include <cstdint>
#include <string>

#include <genicam_gen/vocabulary.h>

namespace genicam_gen {

// A GUID as five groups of 8, 4, 4, 4 and 12 hexadecimal digits joined by hyphens, without terminator.
using guid_text = std::array<char, 36>;

struct register_description_info {
    std::string ModelName;
    std::string VendorName;
    std::string ToolTip;
    standard_name_space StandardNameSpace = standard_name_space::None;
    std::uint64_t MajorVersion = 0;
    std::uint64_t MinorVersion = 0;
    std::uint64_t SubMinorVersion = 0;
    guid_text ProductGuid{};
    guid_text VersionGuid{};
};

}  // namespace genicam_gen
