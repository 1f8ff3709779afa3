#pragma once
#include <cstdint>

namespace VirtualCamera {

// The next process-wide device number: 0 for the first device ever made, never reset. It names
// the device ("HCyVirtualDevice/{}") and its default serial number ("ser_{}").
uint64_t next_device_number() noexcept;

} // namespace VirtualCamera
