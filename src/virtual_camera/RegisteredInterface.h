#pragma once
#include "gentl_producer/DeviceInfo.h"
#include "gentl_producer/InterfaceInfo.h"
#include "virtual_camera/RegisteredDevice.h"
#include "virtual_camera/RegisteredDeviceList.h"
#include "virtual_camera/RegistryDeviceEntry.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace VirtualCamera {

// One virtual interface of a system: its identity and its devices. Shared by the system that
// lists it and by the open interface object, which keeps it alive after the system drops it.
struct registered_interface {
    explicit registered_interface(GenTL::Producer::InterfaceInfo interface_info) : info(std::move(interface_info)) {}

    const GenTL::Producer::InterfaceInfo info;
    std::mutex mutex; // guards devices
    registered_device_list devices;
};

// Makes one device from the entry and appends it; takes the interface mutex itself.
// Test devices carry the test values and start with the generator transform off.
void add_registered_device(registered_interface& iface, const registry_device_entry& entry, bool test_device);

// Drops removed devices and renews the ones reset since the last refresh; renewed devices go
// to the end of the list. Takes the interface mutex.
void refresh_devices(registered_interface& iface);

// The devices as the next refresh lists them, without changing the list: the live ones in order, then the ones
// reset since, renewed. The caller holds the interface mutex.
std::vector<std::shared_ptr<registered_device>> listed_devices(const registered_interface& iface);

// The identities of the devices, in list order. Takes the interface mutex.
std::vector<GenTL::Producer::DeviceInfo> device_infos(registered_interface& iface);

// Marks every device with this identifier removed. The caller holds the interface mutex.
void mark_devices_removed(registered_interface& iface, std::string_view id);

// Takes a device out of its interface; called with the interface mutex held.
using device_remover = std::function<void(registered_interface& iface, std::string_view id)>;

// Replaces the devices whose identifiers the new ones carry and appends the new ones in order.
// Replaced devices go through `remove`, by default `mark_devices_removed`. Takes the interface mutex.
void add_config_devices(registered_interface& iface, std::vector<std::shared_ptr<registered_device>> new_devices,
                        const device_remover& remove = {});

// The record to open for this identifier: the first live one, else the first with the
// identifier at all; empty when none has it. The caller holds the interface mutex.
std::shared_ptr<registered_device> find_device_to_open(const registered_interface& iface, std::string_view id);

} // namespace VirtualCamera
