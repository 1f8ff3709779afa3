#pragma once
#include "gentl_producer/ModuleInterfaces.h"

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

namespace GenTL::Producer {

// Handle kinds as the handle map records them.
inline constexpr int32_t handle_kind_remote_device_port = 0;
inline constexpr int32_t handle_kind_event = 1;
inline constexpr int32_t handle_kind_system = 4;
inline constexpr int32_t handle_kind_interface = 5;
inline constexpr int32_t handle_kind_device = 6;
inline constexpr int32_t handle_kind_data_stream = 7;

// The kind a module type registers with; -1 for types that have none of their own. The remote
// device port adds its own specialisation.
template <typename T>
inline constexpr int32_t handle_kind_of = -1;
template <>
inline constexpr int32_t handle_kind_of<ISystem> = handle_kind_system;
template <>
inline constexpr int32_t handle_kind_of<IInterface> = handle_kind_interface;
template <>
inline constexpr int32_t handle_kind_of<IDevice> = handle_kind_device;
template <>
inline constexpr int32_t handle_kind_of<IDataStream> = handle_kind_data_stream;
template <>
inline constexpr int32_t handle_kind_of<IEvent> = handle_kind_event;

// The handles handed out to the consumer, with weak references to their objects. Owning the
// objects is their parents' business. The lock is a leaf: no module is called and no object is
// destroyed while it is held.
class HandleMap {
public:
    struct Found {
        std::shared_ptr<IHandleTarget> target; // empty when unknown or no longer alive
        int32_t kind = 0;
    };

    // Appends an entry without a duplicate test; returns the handle (the target's address).
    void* add(std::string name, const std::shared_ptr<IHandleTarget>& target, int32_t kind);

    template <typename Module>
    void* add(std::string name, const std::shared_ptr<Module>& module)
    {
        static_assert(handle_kind_of<Module> >= 0, "register through a module interface");
        return add(std::move(name), std::static_pointer_cast<IHandleTarget>(module), handle_kind_of<Module>);
    }

    // Erases the first entry with this handle; an unknown handle changes nothing.
    void remove(const void* handle);

    // The first entry with this handle, as a strong reference when the object is still alive.
    Found lookup(const void* handle) const;

    // Reports every entry, dead ones included, to the general logger at debug; returns their number.
    uint64_t dump_handle_map() const;

private:
    struct Entry {
        void* handle;
        std::string name;
        std::weak_ptr<IHandleTarget> target;
        int32_t kind;
    };

    mutable std::shared_mutex lock_;
    std::vector<Entry> entries_;
};

// The handle map of the current core record, or an empty one that belongs to no record.
std::shared_ptr<HandleMap> get_handle_map();

} // namespace GenTL::Producer
