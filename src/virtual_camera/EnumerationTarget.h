#pragma once
#include "virtual_camera/RegistryDeviceEntry.h"

#include <cstdint>
#include <string>

namespace VirtualCamera {

// What the registry changes in every open virtual system when its own content changes.
class enumeration_target {
public:
    // Adds one interface; an empty identifier or display name is generated. With
    // `only_if_empty`, nothing happens when the system has an interface already.
    virtual void add_interface(std::string id, std::string display_name, std::string tl_type, bool only_if_empty) = 0;
    // Makes one device in the system's last interface.
    virtual void add_device_record(const registry_device_entry& entry) = 0;
    // Drops every interface.
    virtual void reset_enumeration() = 0;
    // The registry generation of the content the system started from; changes up to it are in it.
    virtual uint64_t registry_generation() const = 0;

protected:
    ~enumeration_target() = default;
};

} // namespace VirtualCamera
