#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// The file of a saved frame: <prefix>_<frame>.png, or <prefix>_<frame>_<PixelFormat>_<width>x<height>.raw for a
// format without a PNG form.
std::string frame_file_path(const std::string& prefix, uint64_t frame, uint64_t pixel_format,
                            std::string_view format_name, std::size_t width, std::size_t height);

// Writes the frame as a PNG file, or its filled bytes as delivered (padding included) for a format without a PNG
// form. The file shows under its name only once whole (a platform::whole_file: a file there keeps its permission
// bits, a link its link); a write that fails, or that the tool is asked to stop during ("interrupted"), leaves
// no new file and an old one as it was. Answers why not when it did not write.
struct frame_write_failure {
    bool in_place; // the whole file took its name, but its folder could not be flushed to disk
    std::string reason;
};
std::optional<frame_write_failure> write_frame(const std::string& path, const frame_view& frame);

} // namespace qrv_grab
