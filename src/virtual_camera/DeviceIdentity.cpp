/*
 * Fills interface and device records, deriving GigE Vision addresses from small numbers. An
 * interface number picks a 10.0.n.0/24 subnet, and a device takes its address, mask and gateway
 * from the interface record it is given, so that record must be filled first. The generic device
 * record is built first and the transport types adjust it.
 */
#include "virtual_camera/DeviceIdentity.h"

#include <GenTL/GenTL.h>

namespace VirtualCamera {

namespace {

constexpr uint32_t ipv4(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    // The first part lands in the top byte: 10, 0, 3, 2 gives 0x0A000302.
    return a << 24 | b << 16 | c << 8 | d;
}

constexpr uint32_t subnet_mask = ipv4(255, 255, 255, 0);
// The prefix fills the upper three bytes of the 48-bit address, so interfaces count up from
// 02:48:43:A0:00:00 and devices from 02:48:43:AB:C0:00. With at most 255 added, interface
// addresses stay below the device range.
constexpr uint64_t interface_mac_base = virtual_mac_prefix << 24 | 0xA00000;
constexpr uint64_t device_mac_base = virtual_mac_prefix << 24 | 0xABC000;

} // namespace

GenTL::Producer::InterfaceInfo make_interface_info(std::string id, std::string display_name, interface_tl_type code,
                                                   uint32_t interface_number)
{
    GenTL::Producer::InterfaceInfo info;
    info.id = std::move(id);
    info.display_name = std::move(display_name);
    info.tl_type = interface_type_name(code);
    if (code == interface_tl_type::GEV)
        return make_gev_interface_info(std::move(info), interface_number);
    return info;
}

GenTL::Producer::InterfaceInfo make_gev_interface_info(GenTL::Producer::InterfaceInfo info, uint32_t interface_number)
{
    // Keeps the number within one address byte; 256 therefore yields the same addresses as 0.
    const uint32_t n = interface_number & 0xFF;
    const uint32_t address = ipv4(10, 0, n, 2);
    info.gev.mac_address = interface_mac_base + n;
    info.gev.default_ip_address = address;
    info.gev.default_subnet_mask = subnet_mask;
    info.gev.default_gateway = 0;
    info.gev.gateways = {ipv4(10, 0, n, 1)};
    info.gev.subnets = {GenTL::Producer::GEVSubnet{address, subnet_mask}};
    return info;
}

GenTL::Producer::DeviceInfo make_device_info(const device_parameters& params, std::string tl_type,
                                             std::string_view default_model)
{
    GenTL::Producer::DeviceInfo info;
    info.id = params.id;
    // Settled before the display name below, which copies it and so gets the default model as
    // well.
    info.model = params.model.empty() ? std::string(default_model) : params.model;
    info.vendor = params.vendor;
    info.tl_type = std::move(tl_type);
    info.tl_version_major = 1;
    info.tl_version_minor = 0;
    info.display_name = info.model;
    info.serial_number = params.serial_number;
    info.version = params.version;
    info.user_defined_name = params.user_defined_name;
    info.access_status = GenTL::DEVICE_ACCESS_STATUS_READWRITE;
    return info;
}

GenTL::Producer::DeviceInfo make_gev_device_info(const device_parameters& params,
                                                 const GenTL::Producer::InterfaceInfo& iface, uint32_t device_index)
{
    GenTL::Producer::DeviceInfo info = make_device_info(params, "GEV", "Virtual GEV Camera");
    // The generic record says version 1.0; this makes it 1.2.
    info.tl_version_minor = 2;
    // Counts up from the interface's own address: index 1 on interface 3 gives 10.0.3.3.
    info.gev_ip_address = iface.gev.default_ip_address + device_index;
    info.gev_subnet_mask = iface.gev.default_subnet_mask;
    // Calling front() on an empty list is undefined, so an interface without gateways gives 0.
    info.gev_gateway = iface.gev.gateways.empty() ? 0 : iface.gev.gateways.front();
    info.gev_mac_address = device_mac_base + device_index;
    return info;
}

GenTL::Producer::DeviceInfo make_u3v_device_info(const device_parameters& params)
{
    return make_device_info(params, "U3V", "Virtual U3V Camera");
}

GenTL::Producer::DeviceInfo make_custom_device_info(const device_parameters& params)
{
    return make_device_info(params, "Custom", "Virtual Camera");
}

GenTL::Producer::DeviceInfo make_device_info_for_interface(const device_parameters& params,
                                                           const GenTL::Producer::InterfaceInfo& iface,
                                                           uint32_t device_index)
{
    // The record holds the type as text, so it is parsed back; types other than GEV and U3V become
    // custom devices.
    switch (parse_interface_type(iface.tl_type)) {
    case interface_tl_type::GEV:
        return make_gev_device_info(params, iface, device_index);
    case interface_tl_type::U3V:
        return make_u3v_device_info(params);
    default:
        return make_custom_device_info(params);
    }
}

} // namespace VirtualCamera
