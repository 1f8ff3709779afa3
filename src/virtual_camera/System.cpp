/*
 * Keeps the list of virtual interfaces and answers the enumeration and creation requests of the
 * base class from it. The list is filled at construction from a registry snapshot or a
 * configuration document, and changed later through add_interface, add_device_record and
 * reset_enumeration. mutex_ guards the list, and change events are fired after it is released.
 * Interfaces are held by shared pointers, so an entry can leave the list while another holder
 * still uses it.
 */
#include "virtual_camera/System.h"

#include "gentl_producer/Logging.h"
#include "gentl_producer/TransportLayerInfo.h"
#include "virtual_camera/DeviceIdentity.h"
#include "virtual_camera/Interface.h"
#include "virtual_camera/InterfaceConfigFile.h"
#include "virtual_camera/VirtualInterfaceRegistry.h"

#include <fmt/format.h>

#include <optional>

namespace VirtualCamera {

namespace {

// Interface numbers stay below 255: the last byte of a GigE Vision subnet.
constexpr uint32_t interface_number_modulus = 255;

void quieten_info_messages()
{
    // Only a logger obtained for info level is changed, and its threshold moves up to warn.
    if (GenTL::Producer::LoggerPtr logger = GenTL::Producer::logger_for_level(spdlog::level::info))
        logger->set_level(spdlog::level::warn);
}

} // namespace

System::System() : SystemImpl(GenTL::Producer::producer_tl_info())
{
    quieten_info_messages();
    load_registry();
}

System::System(const std::optional<config_document>& config_file) : SystemImpl(GenTL::Producer::producer_tl_info())
{
    quieten_info_messages();
    // The empty identifier and name are filled in from the type and index, here "HCYVirt/Custom0"
    // and "HCY Virtual Custom Interface #0". With only_if_empty false the result is never null, so
    // it can be dereferenced below.
    const std::shared_ptr<registered_interface> iface = add_interface_and_notify({}, {}, "Custom", false);
    if (config_file)
        apply_config_document(*iface, *config_file); // the loader reports its own errors
}

System::~System() = default;

void System::load_registry()
{
    const registry_snapshot snapshot = interface_registry().snapshot();
    // Taken from the same snapshot as the entries, so the number describes exactly the registry
    // state that is loaded here.
    registry_generation_ = snapshot.generation;
    {
        // The mode must be set before the first interface is added, because numbering reads it.
        // The lock ends with this block, since add_interface_and_notify takes the same
        // non-recursive mutex.
        std::lock_guard lock(mutex_);
        test_mode_ = snapshot.test_mode;
    }
    for (const registry_interface_entry& entry : snapshot.interfaces) {
        const std::shared_ptr<registered_interface> added =
            add_interface_and_notify({}, entry.name, entry.tl_type, false);
        for (const registry_device_entry& device : entry.devices)
            add_registered_device(*added, device, snapshot.test_mode);
    }
}

void System::add_interface(std::string id, std::string display_name, std::string tl_type, bool only_if_empty)
{
    add_interface_and_notify(std::move(id), std::move(display_name), std::move(tl_type), only_if_empty);
}

std::shared_ptr<registered_interface> System::add_interface_and_notify(std::string id, std::string display_name,
                                                                       const std::string& tl_type, bool only_if_empty)
{
    std::shared_ptr<registered_interface> added;
    {
        // The emptiness check and the insertion share one lock, so two concurrent calls with
        // only_if_empty cannot both add an interface.
        std::lock_guard lock(mutex_);
        if (only_if_empty && !interfaces_.empty())
            return nullptr;
        // The index is the current list size and restarts at 0 after reset_enumeration, whereas
        // interface_counter_ runs on. Generated identifiers can therefore recur while the numbers
        // move forward.
        const size_t index = interfaces_.size();
        if (id.empty())
            id = fmt::format("HCYVirt/{}{}", tl_type, index);
        if (display_name.empty())
            display_name = fmt::format("HCY Virtual {} Interface #{}", tl_type, index);
        // Numbers run from 0 to 254 and then repeat: the 256th interface gets 0 again. In test
        // mode the counter still advances, but each interface gets 0.
        uint32_t number = interface_counter_++ % interface_number_modulus;
        if (test_mode_)
            number = 0;
        added = std::make_shared<registered_interface>(
            make_interface_info(std::move(id), std::move(display_name), parse_interface_type(tl_type), number));
        interfaces_.push_back(added);
    }
    // Outside the lock, because a listener that enumerates in response needs mutex_ itself.
    fire_interface_list_changed();
    return added;
}

void System::add_device_record(const registry_device_entry& entry)
{
    std::string id;
    {
        // The device goes to the interface added last; without interfaces the entry is dropped
        // silently.
        std::lock_guard lock(mutex_);
        if (interfaces_.empty())
            return;
        registered_interface& last = *interfaces_.back();
        add_registered_device(last, entry, false); // devices added to a running system are never test devices
        // Copied under the lock, since the reference may dangle once another thread can empty the
        // list.
        id = last.info.id;
    }
    // Only an open interface has listeners to notify; otherwise the device simply appears in the
    // record.
    if (std::shared_ptr<Interface> open = find_open_virtual_interface(id))
        open->fire_device_list_changed();
}

void System::reset_enumeration()
{
    std::vector<std::shared_ptr<registered_interface>> dropped; // released after the mutex
    {
        std::lock_guard lock(mutex_);
        dropped.swap(interfaces_);
    }
    fire_interface_list_changed();
}

std::shared_ptr<Interface> System::find_open_virtual_interface(std::string_view id) const
{
    // The cast yields null both when no such interface is open and when the open one is of another
    // class.
    return std::dynamic_pointer_cast<Interface>(find_open_interface(id));
}

GenTL::Expected<std::vector<GenTL::Producer::InterfaceInfo>> System::enumerate_interfaces(uint64_t)
{
    // The timeout is ignored: the answer is a copy of the list in memory, and nothing has to be
    // waited for.
    std::lock_guard lock(mutex_);
    std::vector<GenTL::Producer::InterfaceInfo> infos;
    infos.reserve(interfaces_.size());
    for (const std::shared_ptr<registered_interface>& iface : interfaces_)
        infos.push_back(iface->info);
    return infos;
}

GenTL::Expected<std::shared_ptr<GenTL::Producer::IInterface>>
System::create_interface(const GenTL::Producer::InterfaceInfo& info)
{
    std::lock_guard lock(mutex_);
    for (const std::shared_ptr<registered_interface>& iface : interfaces_) {
        // Identifiers must match exactly, and the first match wins if two entries share one. An
        // identifier enumerated before a reset ends in the error below unless it has been added
        // again.
        if (iface->info.id == info.id)
            return std::shared_ptr<GenTL::Producer::IInterface>(std::make_shared<Interface>(*this, iface));
    }
    return GenTL::Error(GenTL::GC_ERR_INVALID_PARAMETER, "Failed to find interface '{}' in running list.", info.id);
}

} // namespace VirtualCamera
