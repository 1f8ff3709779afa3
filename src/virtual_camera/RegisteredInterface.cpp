#include "virtual_camera/RegisteredInterface.h"

#include "virtual_camera/DeviceIdentity.h"
#include "virtual_camera/DeviceNumber.h"

#include <fmt/format.h>

#include <algorithm>

namespace VirtualCamera {

namespace {

bool has_id(const std::shared_ptr<registered_device>& device, std::string_view id)
{
    return device->info().id == id;
}

} // namespace

void add_registered_device(registered_interface& iface, const registry_device_entry& entry, bool test_device)
{
    std::lock_guard lock(iface.mutex);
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
    std::vector<std::shared_ptr<registered_device>> kept;
    std::vector<std::shared_ptr<registered_device>> renewed;
    for (std::shared_ptr<registered_device>& device : iface.devices) {
        if (device->removed())
            continue;
        if (device->reset_pending())
            renewed.push_back(device->renew());
        else
            kept.push_back(std::move(device));
    }
    std::move(renewed.begin(), renewed.end(), std::back_inserter(kept));
    iface.devices = std::move(kept);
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
    for (const std::shared_ptr<registered_device>& device : iface.devices) {
        if (has_id(device, id))
            device->mark_removed();
    }
}

void add_config_devices(registered_interface& iface, std::vector<std::shared_ptr<registered_device>> new_devices,
                        const device_remover& remove)
{
    std::lock_guard lock(iface.mutex);
    for (const std::shared_ptr<registered_device>& device : new_devices) {
        if (remove)
            remove(iface, device->info().id);
        else
            mark_devices_removed(iface, device->info().id);
    }
    std::move(new_devices.begin(), new_devices.end(), std::back_inserter(iface.devices));
}

std::shared_ptr<registered_device> find_device_to_open(const registered_interface& iface, std::string_view id)
{
    const auto& devices = iface.devices;
    auto found = std::find_if(devices.begin(), devices.end(),
                              [&](const auto& device) { return has_id(device, id) && device->live(); });
    if (found == devices.end())
        found = std::find_if(devices.begin(), devices.end(), [&](const auto& device) { return has_id(device, id); });
    return found == devices.end() ? nullptr : *found;
}

} // namespace VirtualCamera
