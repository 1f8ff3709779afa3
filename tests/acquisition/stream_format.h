#pragma once
#include "virtual_camera/PayloadSize.h"

#include "gentl_producer/Buffer.h"

#include <cstdint>

// The run format a stream gives its source for a width, height and PFNC code, lines aligned as the stream aligns them.
inline GenTL::Producer::stream_image_format format_of(int32_t width, int32_t height, uint32_t pfnc)
{
    const auto layout = VirtualCamera::pfnc_image_size(width, height, pfnc, VirtualCamera::stream_line_alignment);
    GenTL::Producer::stream_image_format format;
    format.width = static_cast<uint32_t>(width);
    format.height = static_cast<uint32_t>(height);
    format.x_padding = static_cast<uint32_t>(layout.x_padding);
    format.pixel_format = pfnc;
    format.image_size = static_cast<uint64_t>(layout.image_size);
    return format;
}
