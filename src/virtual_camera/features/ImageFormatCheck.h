#pragma once
#include "virtual_camera/DeviceProperties.h"

#include "util/Error.h"

#include <cstdint>

namespace VirtualCamera {

// Raw register writes and the configuration file store width, height and pixel format unchecked; sizes are
// computed in 32 bits, so a format is only used when both sides are positive, the image fits in an int32
// (-1009 otherwise) and the pixel format is one the device offers (-1019).
GenTL::Error check_image_format(const device_properties& properties);

// Image bytes plus the chunk trailer, after `check_image_format`.
GenTL::Expected<uint64_t> checked_payload_size(const device_properties& properties);

} // namespace VirtualCamera
