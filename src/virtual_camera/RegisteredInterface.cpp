/*
 * Keeps an interface's device list: appends new records, renews or drops old ones and picks the
 * one to open. Marking a device removed only sets a flag; the record stays listed until
 * refresh_devices rebuilds the list through listed_devices. Until then several records can share
 * an ID, and lookups allow for it. The interface mutex is not recursive, so functions that lock it
 * must not be called while it is held.
 */
#include "virtual_camera/RegisteredInterface.h"

#include "virtual_camera/DeviceIdentity.h"
#include "virtual_camera/DeviceNumber.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

namespace VirtualCamera {

void add_registered_device(registered_interface& iface, const registry_device_entry& entry, bool test_device)
{
    std::lock_guard lock(iface.mutex);
    // One number serves the ID and the fallback serial: 7 gives "HCyVirtualDevice/7" and, when the
    // entry has no serial, "ser_7".
    const uint64_t number = next_device_number();
    device_parameters params;
    params.id = fmt::format("HCyVirtualDevice/{}", number);
    params.model = entry.model_name;
    params.serial_number = entry.serial_number.empty() ? fmt::format("ser_{}", number) : entry.serial_number;
    params.version = entry.device_version;
    params.user_defined_name = entry.user_defined_name;
    auto device = std::make_shared<registered_device>(make_device_info_for_interface(params, iface.info));
    if (test_device) {
        device->set_test_values(true);
        device->with_properties([](device_properties& properties) { properties.GeneratorTransformEnable = false; });
    }
    iface.devices.push_back(std::move(device));
}

void refresh_devices(registered_interface& iface)
{
    std::lock_guard lock(iface.mutex);
    // With every record live, or none listed, the list is left untouched.
    if (!std::ranges::all_of(iface.devices, &registered_device::live))
        iface.devices.assign(listed_devices(iface));
}

std::vector<std::shared_ptr<registered_device>> listed_devices(const registered_interface& iface)
{
    std::vector<std::shared_ptr<registered_device>> kept;
    std::vector<std::shared_ptr<registered_device>> renewed;
    for (const std::shared_ptr<registered_device>& device : iface.devices) {
        // Tested before the reset flag, so a device both reset and removed is dropped, not
        // renewed. For A, B (reset), C (removed), D the result is A, D, then a new record for B.
        // Each call makes new records, so two calls do not return the same one for B.
        if (device->removed())
            continue;
        if (device->reset_pending())
            renewed.push_back(device->renew());
        else
            kept.push_back(device);
    }
    std::move(renewed.begin(), renewed.end(), std::back_inserter(kept));
    return kept;
}

std::vector<GenTL::Producer::DeviceInfo> device_infos(registered_interface& iface)
{
    std::lock_guard lock(iface.mutex);
    std::vector<GenTL::Producer::DeviceInfo> infos;
    infos.reserve(iface.devices.size());
    for (const std::shared_ptr<registered_device>& device : iface.devices)
        infos.push_back(device->info());
    return infos;
}

void mark_devices_removed(registered_interface& iface, std::string_view id)
{
    iface.devices.for_each_with_id(id, [](const std::shared_ptr<registered_device>& device) { device->mark_removed(); });
}

void add_config_devices(registered_interface& iface, std::vector<std::shared_ptr<registered_device>> new_devices,
                        const device_remover& remove)
{
    std::lock_guard lock(iface.mutex);
    // Old records are retired before the new ones are appended; the other way round, the new ones
    // would match their own IDs and be retired too. The mutex is held here, so `remove` must not
    // lock it.
    for (const std::shared_ptr<registered_device>& device : new_devices) {
        if (remove)
            remove(iface, device->info().id);
        else
            mark_devices_removed(iface, device->info().id);
    }
    for (std::shared_ptr<registered_device>& device : new_devices)
        iface.devices.push_back(std::move(device));
}

std::shared_ptr<registered_device> find_device_to_open(const registered_interface& iface, std::string_view id)
{
    std::shared_ptr<registered_device> first;
    std::shared_ptr<registered_device> first_live;
    // Visits matches in list order, so a replaced record still listed ahead of its successor loses
    // to it. A record that is not live is returned only when no live one matches.
    iface.devices.for_each_with_id(id, [&](const std::shared_ptr<registered_device>& device) {
        if (first == nullptr)
            first = device;
        if (first_live == nullptr && device->live())
            first_live = device;
    });
    return first_live != nullptr ? first_live : first;
}

} // namespace VirtualCamera
