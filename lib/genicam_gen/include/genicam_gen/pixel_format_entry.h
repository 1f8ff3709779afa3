#pragma once
// Entries of a PixelFormat enumeration: PFNC name, description and code for every known pixel format,
// the standard's and the producer's own (top bit set).
#include <cstdint>
#include <optional>

#include <genicam_gen/node_kinds.h>

namespace genicam_gen {

// The PFNC name of a code, or null for a code the list lacks. 0 is "InvalidPixelFormat".
const char* pfnc_name(std::uint32_t code);
// The description of a code in words, or null for a code the list lacks.
const char* pfnc_description(std::uint32_t code);

// An entry named after the code, with DisplayName, ToolTip, Description and Value; empty for an unknown code.
std::optional<EnumEntry> make_pixel_format_entry(std::uint32_t code);

// Appends the code's entry to the enumeration and returns it; appends nothing and returns null for an
// unknown code.
EnumEntry* add_pixel_format_entry(Enumeration& enumeration, std::uint32_t code);

}  // namespace genicam_gen
