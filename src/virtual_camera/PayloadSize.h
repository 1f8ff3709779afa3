#pragma once
#include "virtual_camera/DeviceProperties.h"

#include <cstdint>

namespace VirtualCamera {

struct pfnc_image_layout
{
    int64_t image_size = 0;
    int32_t line_pitch = 0;
    int32_t x_padding = 0; // bytes added to each line to reach the alignment
};

// Line and image size of a PFNC image; the bits per pixel are bits 16 to 23 of the code.
pfnc_image_layout pfnc_image_size(int32_t width, int32_t height, uint32_t pfnc, int32_t alignment) noexcept;

inline constexpr int32_t stream_line_alignment = 4;

// Bytes of the chunk trailer the properties ask for; 0 outside chunk mode.
uint32_t chunk_trailer_length(const device_properties& properties) noexcept;

// Image size plus the chunk trailer.
uint64_t payload_size(const device_properties& properties) noexcept;

} // namespace VirtualCamera
