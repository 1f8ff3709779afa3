#pragma once

#include <img/img_descriptor.h>

#include <cstdint>

namespace img_overlay {

// Magnification of the frame-information lines: 1 up to 1023 pixels wide, 2 up to 2047, and so on.
int32_t frame_overlay_scale(int32_t image_width) noexcept;

// Prints frame number, camera time and completeness on one line and the image type on the next, red on white,
// into the delivered image in its own pixel format.
void draw_frame_information(img::img_descriptor& image, uint64_t frame_id, uint64_t timestamp_ns,
                            bool complete = true) noexcept;

} // namespace img_overlay
