#pragma once

#include "fourcc_list.h"

#include <img/pixel_format_info.h>

#include <cstdint>

struct size2
{
    int32_t width, height;
};

// The size a pair converts a source to: the polarized products of 2x2 cells are half the source's size; everything
// else keeps it.
inline size2 destination_size(uint32_t src_fourcc, uint32_t dst_fourcc, size2 src)
{
    const bool halves = img::img_descriptor_for_fourcc(src_fourcc).is_polarization && dst_fourcc != fcc("RAW1") &&
                        dst_fourcc != fcc("RAW2");
    return halves ? size2{src.width / 2, src.height / 2} : src;
}
