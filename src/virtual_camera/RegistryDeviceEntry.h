#pragma once
#include <string>

namespace VirtualCamera {

// A device to be made; an empty field takes its default when the device is made.
struct registry_device_entry {
    std::string model_name;
    std::string serial_number;
    std::string device_version;
    std::string user_defined_name;

    bool operator==(const registry_device_entry&) const = default;
};

} // namespace VirtualCamera
