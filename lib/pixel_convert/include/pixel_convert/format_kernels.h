#pragma once

#include <img/fourcc.h>

#include <cstddef>
#include <cstdint>

namespace pixel_convert {

// One group of FourCCs a slot serves with one kernel; unused names are null.
template <typename Fn>
struct format_kernel
{
    const char* fourccs[4];
    Fn kernel;
};

// The kernel of the first group that names the FourCC, or null.
template <typename Fn, size_t N>
Fn kernel_for(uint32_t fourcc, const format_kernel<Fn> (&rows)[N]) noexcept
{
    for (const format_kernel<Fn>& row : rows)
        for (const char* name : row.fourccs)
            if (name != nullptr && img::make_fourcc(name[0], name[1], name[2], name[3]) == fourcc)
                return row.kernel;
    return nullptr;
}

} // namespace pixel_convert
