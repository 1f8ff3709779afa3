#pragma once
// The register part that IntReg, FloatReg, StringReg, MaskedIntReg and Register share.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <genicam_gen/node_base.h>

namespace genicam_gen {

// One pIndex element: the index node, with its Offset or pOffset attribute.
struct index_elem {
    link_elem index;
    std::optional<std::int64_t> Offset;
    link_elem pOffset;
    bool operator==(const index_elem&) const = default;
};

struct register_base : node_base {
    // The parameter record of FloatReg, Register and StringReg (IntReg adds Sign).
    struct params : node_base::params {
        std::optional<std::uint64_t> Address;
        std::optional<std::uint64_t> Length;
        access_mode AccessMode = access_mode::RW;
        link_elem pPort;
        std::optional<cache_mode> Cachable;
        std::vector<link_elem> pInvalidator;
        std::optional<yes_no> Streamable;
    };

    std::optional<yes_no> Streamable;
    // An empty Address vector with no pAddress and no pIndex is written as address 0.
    std::vector<std::int64_t> Address;
    std::vector<link_elem> pAddress;
    std::vector<index_elem> pIndex;
    value_or_link<std::uint64_t> Length;
    access_mode AccessMode = access_mode::RW;
    // Written as "Device" when empty.
    link_elem pPort;
    std::optional<cache_mode> Cachable;
    // Milliseconds.
    std::optional<std::uint64_t> PollingTime;
    std::vector<link_elem> pInvalidator;

    explicit register_base(std::string name);
    register_base(std::string name, params&& p);

    bool operator==(const register_base&) const = default;
};

}  // namespace genicam_gen
