#pragma once
#include "virtual_camera/DeviceProperties.h"

#include <img/img_descriptor.h>

#include <cstdint>
#include <functional>

namespace GenTL::Producer {
class Buffer;
}

namespace VirtualCamera {

class registered_device;

// Steady-clock nanoseconds: the frame timestamps.
uint64_t timestamp_now_ns() noexcept;

// Both paths stamp frame id and timestamp and write the image; pixels the image does not cover get the format's
// black, every other byte of the buffer is zeroed, each byte written once. A buffer too small for the image gets the rows that fit and is marked incomplete.
// Plain path: image is already in the buffer's pixel format.
void deliver_plain_frame(const device_properties& properties, const img::img_descriptor& image,
                         GenTL::Producer::Buffer& buffer, uint64_t frame_id);
// Plain path for a source that draws each frame itself: `draw` writes the frame straight into the buffer's image
// (the bytes after each line are zeroed here), so that no copy of the source's image is made.
void deliver_drawn_frame(GenTL::Producer::Buffer& buffer, uint64_t frame_id,
                         const std::function<void(const img::img_descriptor&)>& draw);
// Transform path: image is BGR24; effects, offsets and the conversion into the buffer's format. A frame that
// cannot be produced (no memory for the working images) leaves the buffer empty and marked incomplete.
void deliver_transformed_frame(registered_device& device, const device_properties& properties,
                               const img::img_descriptor& image, GenTL::Producer::Buffer& buffer, uint64_t frame_id);

// The tail of every frame: the chunk layout id and, in chunk mode, the chunk trailer after the image. A trailer
// that does not fit is left out and the buffer marked incomplete.
void finish_buffer(registered_device& device, GenTL::Producer::Buffer& buffer);

} // namespace VirtualCamera
