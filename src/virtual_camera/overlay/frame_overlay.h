#pragma once

#include <img/img_descriptor.h>
#include <img/overlay/draw_text.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace img_overlay {

// Magnification of the frame-information lines: 1 up to 1023 pixels wide, 2 up to 2047, and so on.
int32_t frame_overlay_scale(int32_t image_width) noexcept;

// The frame-information lines of one delivered image, formatted once: frame number, camera time and completeness on
// one line and the image type on the next, red on white, in the image's own pixel format. A frame path that writes
// its image band by band draws the lines' rows of each band while the band is at hand.
class frame_information
{
public:
    frame_information(const img::img_descriptor& image, uint64_t frame_id, uint64_t timestamp_ns,
                      bool complete) noexcept;

    // The parts of both lines in the window's rows of the image the lines were formatted for.
    void draw(img::img_descriptor& image, row_window rows = {}) const noexcept;

private:
    static constexpr std::size_t max_line_length = 128;
    struct line
    {
        std::array<char, max_line_length> text{};
        std::size_t length = 0;
        std::string_view view() const noexcept { return {text.data(), length}; }
    };

    int32_t scale_;
    line frame_line_;
    line type_line_;
    bool formatted_ = false;
};

// Both lines over the whole image.
void draw_frame_information(img::img_descriptor& image, uint64_t frame_id, uint64_t timestamp_ns,
                            bool complete = true) noexcept;

} // namespace img_overlay
