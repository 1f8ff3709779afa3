#pragma once
#include "gentl_producer/DeviceInfo.h"
#include "gentl_producer/InterfaceInfo.h"
#include "virtual_camera/InterfaceType.h"

#include <cstdint>
#include <string>

// Identities of virtual interfaces and devices and their GigE Vision addresses.
namespace VirtualCamera {

// The vendor prefix of every virtual MAC address: a locally administered, unicast prefix, so
// it cannot clash with a manufacturer's.
inline constexpr uint64_t virtual_mac_prefix = 0x024843;
inline constexpr const char* virtual_vendor_name = "Halcyra";

// What a new device is called before its transport type adds its own values.
struct device_parameters {
    std::string id;
    std::string vendor = virtual_vendor_name;
    std::string model; // empty: the type's default model name
    std::string serial_number;
    std::string version;
    std::string user_defined_name;
};

// An interface record; only GigE Vision interfaces get addresses, from their number n (0..254).
GenTL::Producer::InterfaceInfo make_interface_info(std::string id, std::string display_name, interface_tl_type code,
                                                   uint32_t interface_number);
GenTL::Producer::InterfaceInfo make_gev_interface_info(GenTL::Producer::InterfaceInfo info, uint32_t interface_number);

// A device record of the given TL type, with `default_model` when the parameters name none.
GenTL::Producer::DeviceInfo make_device_info(const device_parameters& params, std::string tl_type,
                                             std::string_view default_model);
// A GigE Vision device on `iface`; `device_index` counts the devices of one configuration load
// and is 0 for every other device.
GenTL::Producer::DeviceInfo make_gev_device_info(const device_parameters& params,
                                                 const GenTL::Producer::InterfaceInfo& iface,
                                                 uint32_t device_index = 0);
GenTL::Producer::DeviceInfo make_u3v_device_info(const device_parameters& params);
GenTL::Producer::DeviceInfo make_custom_device_info(const device_parameters& params);

// The device record that an interface of this type gives its devices.
GenTL::Producer::DeviceInfo make_device_info_for_interface(const device_parameters& params,
                                                           const GenTL::Producer::InterfaceInfo& iface,
                                                           uint32_t device_index = 0);

} // namespace VirtualCamera
