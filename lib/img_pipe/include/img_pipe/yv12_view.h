#pragma once

#include <img/img_descriptor.h>

namespace img_pipe {

// "YV12" is "I420" with the chroma planes exchanged: a "YV12" image is viewed as "I420" over the same pixels, so
// that conversions need only the "I420" form. Any other image is returned as it is.
img::img_descriptor as_i420_view(const img::img_descriptor& image) noexcept;

} // namespace img_pipe
