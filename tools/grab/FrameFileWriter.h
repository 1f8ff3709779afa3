#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qrv_grab {

struct frame_view {
    const uint8_t* data = nullptr;
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t x_padding = 0; // bytes after each line
    uint64_t pixel_format = 0; // PFNC
    std::size_t size = 0;      // bytes filled
};

// Mono, Bayer and polarized mono and Bayer frames are written as grey images (Bayer as its mosaic), BGRa
// without its alpha; packed, YUV and ADI formats have no PNG form here.
bool has_png_form(uint64_t pixel_format);

// Writes the frame as a PNG file; answers why not when it cannot.
std::optional<std::string> write_png(const std::string& path, const frame_view& frame);

// Writes the frame's filled bytes as delivered, padding included; answers why not when it cannot.
std::optional<std::string> write_raw(const std::string& path, const frame_view& frame);

} // namespace qrv_grab
