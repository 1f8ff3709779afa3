#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace img {

struct pfnc_fourcc_row
{
    uint32_t pfnc; // 0: the FourCC exists only inside the image library
    uint32_t fourcc;
    std::string_view name;
};

inline constexpr std::size_t pfnc_fourcc_row_count = 93;

// The one mapping between PFNC codes, FourCCs and format names; lookups take the first match.
extern const std::array<pfnc_fourcc_row, pfnc_fourcc_row_count> pfnc_fourcc_table;

uint32_t fourcc_to_pfnc(uint32_t fourcc) noexcept;
uint32_t pfnc_to_fourcc(uint32_t pfnc) noexcept;

} // namespace img
