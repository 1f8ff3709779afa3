#pragma once
#include "virtual_camera/RegistryDeviceEntry.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace VirtualCamera {

struct registry_interface_entry {
    std::string name; // display name of the interfaces made from it; empty: generated
    std::string tl_type;
    std::vector<registry_device_entry> devices;

    bool operator==(const registry_interface_entry&) const = default;
};

// What a new system starts from.
struct registry_snapshot {
    std::vector<registry_interface_entry> interfaces;
    bool test_mode = false;
    uint64_t generation = 0; // of the last change it holds
};

// The process-wide description of the virtual interfaces and devices. Every change goes to
// the registry and then to every open system; the registry's mutex is a leaf and is released
// before any system is called. Each change has a generation, so that a system opened between the
// two steps, whose snapshot holds the change already, does not get it twice.
class virtual_interface_registry {
public:
    // One "Custom" interface holding one device of version "1.0".
    virtual_interface_registry();

    // `count` copies of the entry; the registry's first interface (made when there is none)
    // keeps them, each open system puts them into its last interface.
    void add_devices(int count, const registry_device_entry& entry);
    // An interface of the current default type.
    void add_interface(const std::string& name);
    // Drops every interface; `tl_type` becomes the type of the interfaces the registry makes itself.
    void reset_enumeration(const std::string& tl_type);
    // Test mode for the rest of the process, then one GigE Vision interface with one device.
    void reset_for_tests();

    registry_snapshot snapshot() const;

private:
    // A default interface the registry appended, and the generation of that change.
    struct appended_interface {
        uint64_t generation;
        std::string tl_type;
    };

    // Appends the default interface when there is none. Caller holds mutex_.
    std::optional<appended_interface> ensure_default_interface_locked();
    void ensure_default_interface();

    mutable std::mutex mutex_;
    uint64_t generation_ = 0; // of the last change
    std::string default_type_ = "Custom";
    std::vector<registry_interface_entry> interfaces_;
    bool test_mode_ = false;
};

// The one registry, built when the library is loaded.
virtual_interface_registry& interface_registry();

} // namespace VirtualCamera
