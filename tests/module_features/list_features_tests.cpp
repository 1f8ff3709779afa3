// The system's interface list and the interface's GigE Vision lists, through the C API over
// fixture modules whose records the tests set.
#include "ApiTest.h"
#include "LinkedPortApi.h"

namespace ModuleFeaturesTest {
namespace {

using namespace ModulesTest;

// Sets the records behind the fixture modules through world(), then updates or opens the modules
// and compares what their ports return. Records are changed before the update or open that should
// pick them up. ip packs an address with its first octet highest, so ip(10, 0, 0, 5) is
// 0x0A000005; unsigned operands keep 192 << 24 from overflowing a signed int.
constexpr uint32_t ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return a << 24 | b << 16 | c << 8 | d;
}

class ListFeatures : public ApiTest {
protected:
    // Records a failed read under the feature's name and still returns, since a fatal assertion
    // cannot be used in a function that returns a value. Callers therefore go on to compare the
    // result.
    static int64_t read(const ModulePort& port, const std::string& feature)
    {
        int64_t value = -1;
        EXPECT_EQ(port.feature_integer(feature, value).code, GC_ERR_SUCCESS) << feature;
        return value;
    }
};

TEST_F(ListFeatures, AnEmptyInterfaceListHasMaximumZeroAndNoInterfaceID)
{
    const ModulePort system(linked_port_api(), hTL);
    world().interfaces.clear();
    // The update follows the clearing of the records, so the reads below meet the empty list.
    ASSERT_EQ(system.execute("InterfaceUpdateList").code, GC_ERR_SUCCESS);
    int64_t max = -1;
    EXPECT_EQ(system.read_integer("InterfaceSelectorMaxRegister", max).code, GC_ERR_SUCCESS);
    // The maximum stays 0 for an empty list instead of becoming -1. Index 0 then names no
    // interface, and reading its ID is what reports the error.
    EXPECT_EQ(max, 0);
    std::string text;
    const ReadResult id = system.feature_text("InterfaceID", text);
    EXPECT_EQ(id.code, GC_ERR_INVALID_INDEX);
    EXPECT_EQ(id.message, "iIndex >= numIfaces");
}

TEST_F(ListFeatures, TheInterfaceSelectorPicksTheRecordWhoseDisplayNameReads)
{
    const ModulePort system(linked_port_api(), hTL);
    ASSERT_EQ(system.write_integer("InterfaceSelectorRegister", 1).code, GC_ERR_SUCCESS);
    std::string text;
    EXPECT_EQ(system.feature_text("InterfaceDisplayName", text).code, GC_ERR_SUCCESS);
    EXPECT_EQ(text, "if1 display");
}

TEST_F(ListFeatures, AFailingUpdateIsTheErrorOfTheCommand)
{
    const ModulePort system(linked_port_api(), hTL);
    // The error is planted after the fixture has opened the system, so it hits the update run by
    // the command. Both its code and its text have to reach the caller.
    world().enumerate_interfaces_error = Error(GC_ERR_IO, "enumeration failed");
    const ReadResult update = system.execute("InterfaceUpdateList");
    EXPECT_EQ(update.code, GC_ERR_IO);
    EXPECT_EQ(update.message, "enumeration failed");
}

TEST_F(ListFeatures, GigEVisionSubnetsAndGatewaysReadTheSelectedItem)
{
    InterfaceInfo& gev = world().interfaces[0];
    gev.gev.mac_address = 0x0030531A2B3C;
    // Two subnets but one gateway give the two selectors different ranges, so a mix-up between
    // them would show.
    gev.gev.subnets = {{ip(192, 168, 1, 10), ip(255, 255, 255, 0)}, {ip(10, 0, 0, 5), ip(255, 0, 0, 0)}};
    gev.gev.gateways = {ip(192, 168, 1, 1)};
    ASSERT_EQ(TLUpdateInterfaceList(hTL, nullptr, 1000), GC_ERR_SUCCESS);
    IF_HANDLE hIface = open_interface("if0");
    const ModulePort iface(linked_port_api(), hIface);
    ASSERT_TRUE(iface.loaded());

    // The MAC address stands in the document itself as a constant, so it is taken from the XML and
    // not read through a register.
    EXPECT_EQ(iface.node("GevInterfaceMACAddress").child("Value").text().as_llong(), 0x0030531A2B3C);
    EXPECT_EQ(read(iface, "GevInterfaceSubnetSelector"), 0);
    // Moves only the subnet selector. The address and mask follow to the second subnet, while the
    // gateway still reads its first item, as its selector is separate.
    ASSERT_EQ(iface.write_integer("GevInterfaceSubnetSelectorRegister", 1).code, GC_ERR_SUCCESS);
    EXPECT_EQ(read(iface, "GevInterfaceSubnetIPAddress"), ip(10, 0, 0, 5));
    EXPECT_EQ(read(iface, "GevInterfaceSubnetMask"), ip(255, 0, 0, 0));
    EXPECT_EQ(read(iface, "GevInterfaceGateway"), ip(192, 168, 1, 1));

    // Runs while both selectors are within their lists. After the write of 3 below, the gateway
    // feature can no longer be read.
    for (const std::string& failure : document_failures(linked_port_api(), hIface))
        ADD_FAILURE() << failure;

    ASSERT_EQ(iface.write_integer("GevInterfaceGatewaySelectorRegister", 3).code, GC_ERR_SUCCESS);
    int64_t value = 0;
    const ReadResult beyond = iface.feature_integer("GevInterfaceGateway", value);
    EXPECT_EQ(beyond.code, GC_ERR_INVALID_INDEX);
    EXPECT_EQ(beyond.message, "GevInterfaceGateway (3) >= num items (1)");
}

TEST_F(ListFeatures, AnInterfaceWithoutDevicesServesADocumentWhoseAvailableFeaturesAllRead)
{
    world().devices["if0"].clear();
    IF_HANDLE hIface = open_interface("if0");
    for (const std::string& failure : document_failures(linked_port_api(), hIface))
        ADD_FAILURE() << failure;
    const ModulePort iface(linked_port_api(), hIface);
    // The availability register guards the ID, so a GenApi consumer finds the feature unavailable
    // when there is no device to select.
    EXPECT_STREQ(iface.node("DeviceIDRegister").child_value("pIsAvailable"), "DeviceSelectorAvailableRegister");
}

TEST_F(ListFeatures, UserIDIsAvailableOnlyForASelectedDeviceWithAName)
{
    // Only the second device gets a name. The selector starts at the first, so availability goes
    // from 0 to 1 when index 1 is written.
    world().devices["if0"][1].user_defined_name = "Left camera";
    IF_HANDLE hIface = open_interface("if0");
    const ModulePort iface(linked_port_api(), hIface);
    int64_t available = -1;
    EXPECT_EQ(iface.read_integer("DeviceUserID_AvailableRegister", available).code, GC_ERR_SUCCESS);
    EXPECT_EQ(available, 0);
    ASSERT_EQ(iface.write_integer("DeviceSelectorRegister", 1).code, GC_ERR_SUCCESS);
    EXPECT_EQ(iface.read_integer("DeviceUserID_AvailableRegister", available).code, GC_ERR_SUCCESS);
    EXPECT_EQ(available, 1);
    std::string text;
    EXPECT_EQ(iface.feature_text("DeviceUserID", text).code, GC_ERR_SUCCESS);
    EXPECT_EQ(text, "Left camera");
}

TEST_F(ListFeatures, DeviceAccessStatusOfAnOpenDeviceIsItsOwn)
{
    IF_HANDLE hIface = open_interface("if0");
    // Opens the first device read-only and leaves the second alone, so the same feature has to
    // change its status with the selector.
    open_device(hIface, "dev0", DEVICE_ACCESS_READONLY);
    const ModulePort iface(linked_port_api(), hIface);
    EXPECT_EQ(read(iface, "DeviceAccessStatus"), DEVICE_ACCESS_STATUS_OPEN_READONLY);
    ASSERT_EQ(iface.write_integer("DeviceSelectorRegister", 1).code, GC_ERR_SUCCESS);
    EXPECT_EQ(read(iface, "DeviceAccessStatus"), DEVICE_ACCESS_STATUS_READWRITE);
}

} // namespace
} // namespace ModuleFeaturesTest
