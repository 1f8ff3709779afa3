#pragma once
#include "virtual_camera/DeviceProperties.h"

#include "util/Error.h"

#include <cstdint>

namespace VirtualCamera {

// Raw register writes and the configuration file store width, height and pixel format unchecked; sizes are
// computed in 32 bits, so a format is only used when both sides are positive and the image fits in an int32
// (`size`, `too_large`: -1009) and the pixel format is one the device offers (`pixel_format`: -1019).
enum class image_format_fault { none, pixel_format, size, too_large };
image_format_fault find_image_format_fault(const device_properties& properties) noexcept;
// The fault in words, with its error code.
GenTL::Error check_image_format(const device_properties& properties);

// Image bytes plus the chunk trailer, after `check_image_format`.
GenTL::Expected<uint64_t> checked_payload_size(const device_properties& properties);

} // namespace VirtualCamera
