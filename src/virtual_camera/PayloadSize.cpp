/*
 * Computes how many bytes a frame takes: the line size from the format's bits per pixel, padded to
 * the alignment, times the height, plus the chunk trailer when chunk mode is on.
 */
#include "virtual_camera/PayloadSize.h"

#include "virtual_camera/ChunkTrailer.h"

namespace VirtualCamera {

pfnc_image_layout pfnc_image_size(int32_t width, int32_t height, uint32_t pfnc, int32_t alignment) noexcept
{
    const auto bits = static_cast<int32_t>((pfnc >> 16) & 0xFF);
    // 32-bit arithmetic wraps rather than traps on absurd sizes from raw register writes.
    const auto line_bytes = static_cast<int32_t>(static_cast<uint32_t>(bits) * static_cast<uint32_t>(width) / 8u);
    int32_t pitch = line_bytes;
    // A 10-pixel line of 24 bits takes 30 bytes; aligned to 4 it becomes (30 / 4 + 1) * 4 = 32, so
    // x_padding is 2. Alignment 0 means no padding.
    if (alignment != 0 && line_bytes % alignment != 0)
        pitch = (line_bytes / alignment + 1) * alignment;
    const auto size = static_cast<int32_t>(static_cast<uint32_t>(height) * static_cast<uint32_t>(pitch));
    return {size, pitch, pitch - line_bytes};
}

uint32_t chunk_trailer_length(const device_properties& p) noexcept
{
    return p.ChunkModeActive ? chunk_trailer::length(p.ChunkFrameIDActive, p.ChunkTimeStampActive) : 0;
}

uint64_t payload_size(const device_properties& p) noexcept
{
    const auto image = pfnc_image_size(p.Width, p.Height, p.PixelFormat, stream_line_alignment).image_size;
    return static_cast<uint64_t>(image) + chunk_trailer_length(p);
}

} // namespace VirtualCamera
