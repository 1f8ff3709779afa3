#pragma once

#include "pixel_convert/conversion_entry.h"
#include "pixel_convert/packing_class.h"

#include <img/fourcc.h>

#include <algorithm>
#include <array>
#include <cstdint>

// What the unpack resolvers of every backend accept: the 16-bit and the 8-bit destinations, and one kernel per
// packing class of the source.
namespace pixel_convert {

inline constexpr std::array<uint32_t, 6> unpack_targets_16 = {
    img::make_fourcc("GB16"), img::make_fourcc("Y16 "), img::make_fourcc("RAW2"),
    img::make_fourcc("BA16"), img::make_fourcc("BG16"), img::make_fourcc("RG16")};
inline constexpr std::array<uint32_t, 6> unpack_targets_8 = {
    img::make_fourcc("RGGB"), img::make_fourcc("Y800"), img::make_fourcc("BA81"),
    img::make_fourcc("RAW1"), img::make_fourcc("GRBG"), img::make_fourcc("GBRG")};

template <typename Fn>
using kernels_by_packing = std::array<Fn, 7>; // indexed by packing class 0-6; class 7 has no kernel

// The kernel for the source's packing when dst is one of the targets at the source's size, else null. The
// Bayer phase is not compared: any of the targets receives the samples as they lie.
template <typename Fn>
Fn select_unpack_kernel(const img::img_type& dst, const img::img_type& src, const std::array<uint32_t, 6>& targets,
                        const kernels_by_packing<Fn>& kernels) noexcept
{
    if (dst.width != src.width || dst.height != src.height)
        return nullptr;
    if (std::find(targets.begin(), targets.end(), dst.fourcc) == targets.end())
        return nullptr;
    const uint32_t kind = packing_class_of(src.fourcc).packing_class;
    return kind < kernels.size() ? kernels[kind] : nullptr;
}

} // namespace pixel_convert
