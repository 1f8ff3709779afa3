#pragma once

#include <img/img_descriptor.h>

#include <cstdint>

namespace pixel_convert {

// One plane of a planar image as a single-plane image of its own, sharing the pixels: the plane's sample
// FourCC, the image size divided by the plane's divisors, data size = height x pitch, the image's flags.
// A plane the format does not have gives an empty descriptor (FourCC 0).
img::img_descriptor get_plane_as_image(img::img_descriptor image, int32_t plane) noexcept;

} // namespace pixel_convert
