/*
 * Checks how a type string and an interface number become the identity of an interface and of its
 * devices. The string is parsed to a code, the code and number give an interface record, and the
 * device functions take that record as input, so devices inherit their type and addresses from
 * their interface. One parameterised suite runs a table of type strings through this chain, the
 * other runs interface numbers through the GigE Vision address scheme. The tests share only
 * constants and can run in any order.
 */
#include "virtual_camera/DeviceIdentity.h"
#include "virtual_camera/InterfaceType.h"

#include <gtest/gtest.h>

namespace VirtualCamera {
namespace {

// One row follows a type string through the whole chain: parsed code, name reported by the
// interface, then type, default model and minor version of a device on it.
struct TypeCase {
    const char* text;
    interface_tl_type code;
    const char* shown;       // TL type of the interface
    const char* device_type; // TL type of its devices
    const char* default_model;
    uint32_t tl_version_minor;
};

// Only GEV and U3V pass their own type on to devices; devices on the other interfaces are Custom.
// The "gev" row pins down that matching is case-sensitive.
const TypeCase type_cases[] = {
    {"Mixed", interface_tl_type::Mixed, "Mixed", "Custom", "Virtual Camera", 0},
    {"Custom", interface_tl_type::Custom, "Custom", "Custom", "Virtual Camera", 0},
    {"GEV", interface_tl_type::GEV, "GEV", "GEV", "Virtual GEV Camera", 2},
    {"CL", interface_tl_type::CL, "CL", "Custom", "Virtual Camera", 0},
    {"IIDC", interface_tl_type::IIDC, "IIDC", "Custom", "Virtual Camera", 0},
    {"UVC", interface_tl_type::UVC, "UVC", "Custom", "Virtual Camera", 0},
    {"CXP", interface_tl_type::CXP, "CXP", "Custom", "Virtual Camera", 0},
    {"CLHS", interface_tl_type::CLHS, "CLHS", "Custom", "Virtual Camera", 0},
    {"U3V", interface_tl_type::U3V, "U3V", "U3V", "Virtual U3V Camera", 0},
    {"Ethernet", interface_tl_type::Ethernet, "Ethernet", "Custom", "Virtual Camera", 0},
    {"PCI", interface_tl_type::PCI, "PCI", "Custom", "Virtual Camera", 0},
    {"gev", interface_tl_type::Unknown, "Unknown", "Custom", "Virtual Camera", 0},
    {"", interface_tl_type::Unknown, "Unknown", "Custom", "Virtual Camera", 0},
    {"Unknown", interface_tl_type::Unknown, "Unknown", "Custom", "Virtual Camera", 0},
};

class InterfaceTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(InterfaceTypes, TypeStringDecidesInterfaceAndDeviceIdentity)
{
    const TypeCase& c = GetParam();
    EXPECT_EQ(parse_interface_type(c.text), c.code);
    const GenTL::Producer::InterfaceInfo iface = make_interface_info("HCYVirt/x0", "X", c.code, 4);
    EXPECT_EQ(iface.tl_type, c.shown);
    // The gateway list is filled for GigE Vision only, so it tells whether the address block was
    // set up.
    EXPECT_EQ(iface.gev.gateways.empty(), c.code != interface_tl_type::GEV);

    // No model is given, so the default for the interface's type must be filled in, and the
    // display name follows it.
    const GenTL::Producer::DeviceInfo device =
        make_device_info_for_interface({.id = "HCyVirtualDevice/9", .serial_number = "ser_9"}, iface);
    EXPECT_EQ(device.tl_type, c.device_type);
    EXPECT_EQ(device.model, c.default_model);
    EXPECT_EQ(device.display_name, c.default_model);
    EXPECT_EQ(device.vendor, "Halcyra");
    EXPECT_EQ(device.tl_version_major, 1u);
    EXPECT_EQ(device.tl_version_minor, c.tl_version_minor);
    EXPECT_EQ(device.access_status, 1u);
    // The optional must hold a value; an absent name would fail the comparison.
    EXPECT_EQ(device.user_defined_name, std::optional<std::string>(""));
}

// The prefix names this suite All/InterfaceTypes, which keeps it apart from the plain
// InterfaceTypes test below.
INSTANTIATE_TEST_SUITE_P(All, InterfaceTypes, ::testing::ValuesIn(type_cases));

TEST(InterfaceTypes, NamesOutsideTheTableAreUnknown)
{
    // The cast makes a code that has no name of its own, which must fall back to Unknown.
    EXPECT_EQ(interface_type_name(static_cast<interface_tl_type>(12)), "Unknown");
    EXPECT_EQ(interface_type_name(interface_tl_type::U3V), "U3V");
}

// The first octet lands in the top byte: ip(10, 0, 254, 2) is 0x0A00FE02. The interface number is
// passed in as an octet, so it must stay below 256.
constexpr uint32_t ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return a << 24 | b << 16 | c << 8 | d;
}


class GevAddresses : public ::testing::TestWithParam<uint32_t> {};

TEST_P(GevAddresses, InterfaceNumberGivesSubnetAndGateway)
{
    const uint32_t n = GetParam();
    const GenTL::Producer::InterfaceInfo iface = make_interface_info("i", "d", interface_tl_type::GEV, n);
    // The prefix fills the upper three bytes and the number is added to the lower three: interface
    // 254 ends in 0xA000FE.
    EXPECT_EQ(iface.gev.mac_address, (virtual_mac_prefix << 24) + 0xA00000 + n);
    EXPECT_EQ(iface.gev.default_ip_address, ip(10, 0, n, 2));
    EXPECT_EQ(iface.gev.default_subnet_mask, ip(255, 255, 255, 0));
    // The default gateway stays zero even though the gateway list has an entry; the two are
    // separate fields.
    EXPECT_EQ(iface.gev.default_gateway, 0u);
    EXPECT_EQ(iface.gev.gateways, std::vector<uint32_t>{ip(10, 0, n, 1)});
    ASSERT_EQ(iface.gev.subnets.size(), 1u);
    EXPECT_EQ(iface.gev.subnets[0].ip_address, ip(10, 0, n, 2));
    EXPECT_EQ(iface.gev.subnets[0].subnet_mask, ip(255, 255, 255, 0));

    // Without an index the device counts as the first one and gets the interface's own address,
    // but a MAC address from a different range.
    const GenTL::Producer::DeviceInfo first = make_gev_device_info({.id = "a"}, iface);
    EXPECT_EQ(first.gev_ip_address, ip(10, 0, n, 2));
    EXPECT_EQ(first.gev_subnet_mask, ip(255, 255, 255, 0));
    EXPECT_EQ(first.gev_gateway, ip(10, 0, n, 1));
    EXPECT_EQ(first.gev_mac_address, (virtual_mac_prefix << 24) + 0xABC000);
    // Index 2 is added to both addresses: .2 becomes .4, and the MAC ending 0xABC000 becomes
    // 0xABC002.
    const GenTL::Producer::DeviceInfo third = make_gev_device_info({.id = "c"}, iface, 2);
    EXPECT_EQ(third.gev_ip_address, ip(10, 0, n, 4));
    EXPECT_EQ(third.gev_mac_address, first.gev_mac_address + 2);
}

INSTANTIATE_TEST_SUITE_P(Numbers, GevAddresses, ::testing::Values(0u, 1u, 2u, 254u));

TEST(GevAddresses, PrefixIsLocallyAdministeredUnicast)
{
    // The prefix is three bytes long, so the shift leaves the first byte on the wire. Its lowest
    // bit clear means unicast, the next bit set means locally administered; hence 2 under the mask
    // 3.
    const uint64_t first_byte = virtual_mac_prefix >> 16;
    EXPECT_EQ(first_byte & 0x03, 0x02u);
}

TEST(DeviceIdentity, GivenNamesAreKept)
{
    // A custom device carries no GigE Vision addresses, so those fields stay zero. The display
    // name is not given and follows the model.
    const GenTL::Producer::DeviceInfo info = make_custom_device_info(
        {.id = "HCyVirtualDevice/3", .model = "Cam", .serial_number = "S1", .version = "2.0", .user_defined_name = "u"});
    EXPECT_EQ(info.id, "HCyVirtualDevice/3");
    EXPECT_EQ(info.model, "Cam");
    EXPECT_EQ(info.display_name, "Cam");
    EXPECT_EQ(info.serial_number, "S1");
    EXPECT_EQ(info.version, "2.0");
    EXPECT_EQ(info.user_defined_name, std::optional<std::string>("u"));
    EXPECT_EQ(info.gev_ip_address, 0u);
    EXPECT_EQ(info.gev_mac_address, 0u);
}

} // namespace
} // namespace VirtualCamera
