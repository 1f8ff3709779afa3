#pragma once
#include "util/Error.h"

#include <GenTL/GenTL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace GenTL::Producer {

// IPv4 addresses hold the first octet in the most significant byte.
struct GEVSubnet {
    uint32_t ip_address = 0;
    uint32_t subnet_mask = 0;

    bool operator==(const GEVSubnet&) const = default;
};

// The GigE Vision part of an interface record; only GigE Vision interfaces read it.
struct GEVInterfaceInfo {
    uint64_t mac_address = 0; // 48-bit address in the low bits
    uint32_t default_ip_address = 0;
    uint32_t default_subnet_mask = 0;
    uint32_t default_gateway = 0;
    std::vector<uint32_t> gateways;
    std::vector<GEVSubnet> subnets;

    bool operator==(const GEVInterfaceInfo&) const = default;
};

// One entry of a system's interface list; equal when every field is.
struct InterfaceInfo {
    std::string id;
    std::string display_name;
    std::string tl_type;
    GEVInterfaceInfo gev;

    bool operator==(const InterfaceInfo&) const = default;
};

// The INTERFACE_INFO_CMD answers of a record.
Error get_interface_info(const InterfaceInfo& info, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                         void* pBuffer, size_t* piSize);

} // namespace GenTL::Producer
