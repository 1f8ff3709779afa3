#pragma once
#include "util/Error.h"

#include <GenTL/GenTL.h>

#include <cstdint>
#include <optional>
#include <string>

namespace GenTL::Producer {

// One entry of an interface's device list and the identity an open device answers from.
// Equal when every field is, in order; an optional text equals only another with the same
// presence and content.
struct DeviceInfo {
    std::string id;
    std::string model;
    std::string vendor;
    std::string tl_type;
    uint32_t tl_version_major = 0;
    uint32_t tl_version_minor = 0;
    std::string display_name;
    std::string serial_number; // empty: the device has none
    std::string version;       // empty: the device has none
    std::optional<std::string> user_defined_name;
    std::optional<std::string> manufacturer_info;
    std::optional<std::string> family_name;
    uint32_t access_status = 0; // a DEVICE_ACCESS_STATUS value
    uint32_t gev_ip_address = 0;
    uint32_t gev_subnet_mask = 0;
    uint32_t gev_gateway = 0;
    uint64_t gev_mac_address = 0;
    std::string reserved_text1;
    std::string reserved_text2;
    uint32_t reserved1 = 0;
    uint32_t reserved2 = 0;
    uint32_t reserved3 = 0;

    bool operator==(const DeviceInfo&) const = default;
};

// Device time stamps count nanoseconds.
inline constexpr uint64_t device_timestamp_frequency = 1'000'000'000;

// The DEVICE_INFO_CMD answers of a record.
Error get_device_info(const DeviceInfo& info, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                      size_t* piSize);

} // namespace GenTL::Producer
