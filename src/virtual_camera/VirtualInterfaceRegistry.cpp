/*
 * Holds the list of virtual interfaces and repeats its changes on the open systems. A change edits
 * the list and raises the generation under the lock, keeps what the systems need in locals, and
 * calls them once the lock is released. A snapshot carries the generation it was taken at, which
 * for_each_open_system compares with that of the change.
 */
#include "virtual_camera/VirtualInterfaceRegistry.h"

#include "gentl_producer/GenTL_Core.h"
#include "virtual_camera/EnumerationTarget.h"

namespace VirtualCamera {

namespace {

// Runs `change` of that generation on every open virtual system that did not start from it. No
// registry lock is held here.
template <typename Change>
void for_each_open_system(uint64_t generation, Change&& change)
{
    for (const std::shared_ptr<GenTL::Producer::ISystem>& system : GenTL::Producer::get_open_systems()) {
        // Systems of another kind give null here and are passed over.
        auto* target = dynamic_cast<enumeration_target*>(system.get());
        // A system that started from generation 5 skips change 5, which its snapshot already
        // holds, and gets change 6.
        if (target != nullptr && target->registry_generation() < generation)
            change(*target);
    }
}

void add_default_interface_to_open_systems(uint64_t generation, const std::string& tl_type)
{
    for_each_open_system(generation,
                         [&](enumeration_target& system) { system.add_interface({}, {}, tl_type, true); });
}


virtual_interface_registry registry;

} // namespace

virtual_interface_registry& interface_registry()
{
    return registry;
}

// Reads default_type_ while building interfaces_, which works only because default_type_ is
// declared first in the class; keep that order. The generation stays 0.
virtual_interface_registry::virtual_interface_registry()
    : interfaces_{{.name = {}, .tl_type = default_type_, .devices = {registry_device_entry{{}, {}, "1.0", {}}}}}
{
}

std::optional<virtual_interface_registry::appended_interface>
virtual_interface_registry::ensure_default_interface_locked()
{
    if (!interfaces_.empty())
        return std::nullopt;
    interfaces_.push_back({.name = {}, .tl_type = default_type_, .devices = {}});
    // The type is copied out, since a reset may replace default_type_ as soon as the caller
    // releases the lock.
    return appended_interface{++generation_, default_type_};
}

void virtual_interface_registry::ensure_default_interface()
{
    std::optional<appended_interface> appended;
    {
        std::lock_guard lock(mutex_);
        appended = ensure_default_interface_locked();
    }
    if (appended)
        add_default_interface_to_open_systems(appended->generation, appended->tl_type);
}

void virtual_interface_registry::add_devices(int count, const registry_device_entry& entry)
{
    // Runs before the loop, so even a count of 0 leaves the registry with an interface.
    ensure_default_interface();
    for (int i = 0; i < count; ++i) {
        std::optional<appended_interface> restored; // a reset on another thread emptied the registry meanwhile
        uint64_t generation = 0;
        {
            std::lock_guard lock(mutex_);
            // Must come before front(), which is undefined on an empty vector. If the generation
            // was 7 and an interface is restored, that is change 8 and the device is change 9.
            restored = ensure_default_interface_locked();
            interfaces_.front().devices.push_back(entry);
            generation = ++generation_;
        }
        // The interface has to reach the systems before the device, because they put a device into
        // their last interface.
        if (restored)
            add_default_interface_to_open_systems(restored->generation, restored->tl_type);
        for_each_open_system(generation, [&](enumeration_target& system) { system.add_device_record(entry); });
    }
}

void virtual_interface_registry::add_interface(const std::string& name)
{
    std::string tl_type;
    uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        tl_type = default_type_;
        interfaces_.push_back({.name = name, .tl_type = tl_type, .devices = {}});
        generation = ++generation_;
    }
    for_each_open_system(generation,
                         [&](enumeration_target& system) { system.add_interface({}, name, tl_type, false); });
}

void virtual_interface_registry::reset_enumeration(const std::string& tl_type)
{
    uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        // The list stays empty until an interface or device is added; add_devices then makes a
        // default interface of the new type.
        interfaces_.clear();
        default_type_ = tl_type;
        generation = ++generation_;
    }
    for_each_open_system(generation, [](enumeration_target& system) { system.reset_enumeration(); });
}

void virtual_interface_registry::reset_for_tests()
{
    {
        // The lock ends with this block, because reset_enumeration takes the same non-recursive
        // mutex and would deadlock.
        std::lock_guard lock(mutex_);
        test_mode_ = true;
    }
    reset_enumeration("GEV");
    // The list is empty now, so this first makes the "GEV" interface and then puts one
    // default-valued entry into it.
    add_devices(1, {});
}

registry_snapshot virtual_interface_registry::snapshot() const
{
    // One lock covers all three members, so the generation matches the copied list.
    std::lock_guard lock(mutex_);
    return {interfaces_, test_mode_, generation_};
}

} // namespace VirtualCamera
