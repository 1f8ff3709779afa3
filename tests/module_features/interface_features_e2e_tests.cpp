// The interface's features on the interface port of the loaded producer.
#include "ProducerChain.h"

#include <fmt/format.h>

namespace ModuleFeaturesTest {
namespace {

// Drives the interface port of the loaded producer: a test may first prepare a registry, then
// opens an interface, wraps its handle in a port and reads document nodes or feature values.
// Selector writes precede the reads they steer; an index beyond the list is accepted by the write
// and refused by the read. item_count lets a test derive such an index without knowing the length
// of the list beforehand.
class InterfaceFeatures : public ProducerChain {
protected:
    // The number of items a selector indexes, from its maximum and availability registers.
    static int64_t item_count(const ModulePort& iface, const std::string& selector)
    {
        int64_t max = 0, available = 0;
        EXPECT_EQ(iface.read_integer(selector + "MaxRegister", max).code, GC_ERR_SUCCESS);
        EXPECT_EQ(iface.read_integer(selector + "AvailableRegister", available).code, GC_ERR_SUCCESS);
        // The maximum is the last index, and it is 0 for an empty list as well as for a single
        // item. Availability tells them apart: maximum 0 gives 0 items when unavailable and 1 when
        // available, and maximum 2 gives 3.
        return available != 0 ? max + 1 : 0;
    }
};

TEST_F(InterfaceFeatures, WithNoDeviceTheSelectorIsUnavailableAndDeviceIDFails)
{
    gentl.DoResetEnumeration("Custom");
    gentl.DoAddInterface("Empty");
    // A fatal assertion inside a helper returns only from that helper, so the wrapper is needed to
    // stop the test before it uses a handle that was not opened.
    ASSERT_NO_FATAL_FAILURE(open_interface());
    const ModulePort iface = port(hIface);
    // Both start at -1 because the expected result is 0; a read that left them untouched would
    // otherwise pass.
    int64_t max = -1, available = -1;
    EXPECT_EQ(iface.read_integer("DeviceSelectorMaxRegister", max).code, GC_ERR_SUCCESS);
    EXPECT_EQ(iface.read_integer("DeviceSelectorAvailableRegister", available).code, GC_ERR_SUCCESS);
    EXPECT_EQ(max, 0);
    EXPECT_EQ(available, 0);
    std::string text;
    const ReadResult id = iface.feature_text("DeviceID", text);
    EXPECT_EQ(id.code, GC_ERR_INVALID_INDEX);
    EXPECT_EQ(id.message, "DeviceSelector >= iNumDevices");
    const ReadResult version = iface.feature_text("DeviceVersion", text);
    EXPECT_EQ(version.code, GC_ERR_INVALID_INDEX);
}

TEST_F(InterfaceFeatures, TheSelectorPicksTheDeviceWhoseIdentityTheFeaturesRead)
{
    set_up_registry("Custom", 3);
    ASSERT_NO_FATAL_FAILURE(open_interface());
    const ModulePort iface = port(hIface);
    EXPECT_EQ(item_count(iface, "DeviceSelector"), 3);
    EXPECT_EQ(iface.node("DeviceSelector").child("Min").text().as_llong(), 0);
    EXPECT_STREQ(iface.node("DeviceSelector").child_value("pInvalidator"), "");
    // In GenApi, pInvalidator names a node whose change discards the cached value, so a caching
    // node map rereads the selector register after a device list update.
    EXPECT_STREQ(iface.node("DeviceSelectorRegister").child_value("pInvalidator"), "DeviceUpdateListRegister");

    ASSERT_EQ(iface.write_integer("DeviceSelectorRegister", 1).code, GC_ERR_SUCCESS);
    std::string expected, text;
    // The expected ID is asked for by index instead of being written out, so the comparison does
    // not depend on how the IDs are formed.
    ASSERT_EQ(device_id(1, expected), GC_ERR_SUCCESS);
    EXPECT_EQ(iface.feature_text("DeviceID", text).code, GC_ERR_SUCCESS);
    EXPECT_EQ(text, expected);

    // Three devices make 0 to 2 the valid indices. Writing 7 still succeeds, and the error appears
    // when a selected feature is read.
    ASSERT_EQ(iface.write_integer("DeviceSelectorRegister", 7).code, GC_ERR_SUCCESS);
    int64_t major = 0;
    const ReadResult beyond = iface.feature_integer("DeviceTLVersionMajor", major);
    EXPECT_EQ(beyond.code, GC_ERR_INVALID_INDEX);
    EXPECT_EQ(beyond.message, "DeviceSelector >= iNumDevices");
}

TEST_F(InterfaceFeatures, DeviceVersionIsMadeHereAndSelectedByTheDeviceSelector)
{
    ASSERT_NO_FATAL_FAILURE(open_interface());
    const ModulePort iface = port(hIface);
    const pugi::xml_node version = iface.node("DeviceVersion");
    EXPECT_STREQ(version.child_value("DisplayName"), "Device Version");
    EXPECT_EQ(iface.register_of("DeviceVersion"), "DeviceVersion_Register");
    EXPECT_EQ(iface.length_of("DeviceVersion_Register"), 64u);
    bool selected = false;
    // The pSelected entries name the features a selector governs. The result is carried along with
    // a logical or, so a match at any position counts.
    for (const pugi::xml_node name : iface.node("DeviceSelector").children("pSelected"))
        selected = selected || std::string(name.text().get()) == "DeviceVersion";
    EXPECT_TRUE(selected);
    std::string text;
    EXPECT_EQ(iface.feature_text("DeviceVersion", text).code, GC_ERR_SUCCESS);
    EXPECT_FALSE(text.empty());
}

TEST_F(InterfaceFeatures, AGigEVisionInterfaceHasSubnetAndGatewaySelectorsThatRefuseIndicesBeyondTheirLists)
{
    set_up_registry("GEV", 1);
    ASSERT_NO_FATAL_FAILURE(open_interface());
    const ModulePort iface = port(hIface);
    ASSERT_TRUE(iface.has("GevInterfaceMACAddress"));
    struct SelectedCase {
        const char* selector;
        const char* feature;
    };
    // The two subnet features share one selector and the gateway has its own, so each case names
    // the selector whose list limits its feature.
    for (const SelectedCase c : {SelectedCase{"GevInterfaceSubnetSelector", "GevInterfaceSubnetIPAddress"},
                                 SelectedCase{"GevInterfaceSubnetSelector", "GevInterfaceSubnetMask"},
                                 SelectedCase{"GevInterfaceGatewaySelector", "GevInterfaceGateway"}}) {
        ASSERT_TRUE(iface.has(c.selector)) << c.selector;
        const int64_t count = item_count(iface, c.selector);
        // Two past the count is invalid for any length: an empty list gives index 2, and one item
        // gives index 3 where only 0 is valid. The same two numbers are expected in the error
        // message.
        const int64_t beyond = count + 2;
        ASSERT_EQ(iface.write_integer(std::string(c.selector) + "Register", beyond).code, GC_ERR_SUCCESS);
        int64_t value = 0;
        const ReadResult read = iface.feature_integer(c.feature, value);
        EXPECT_EQ(read.code, GC_ERR_INVALID_INDEX) << c.feature;
        EXPECT_EQ(read.message, fmt::format("{} ({}) >= num items ({})", c.feature, beyond, count));
    }
    // Only the presence of the device address features is checked here; their values are not read.
    for (const char* device_address : {"GevDeviceIPAddress", "GevDeviceSubnetMask", "GevDeviceGateway",
                                       "GevDeviceMACAddress"})
        EXPECT_TRUE(iface.has(device_address)) << device_address;
}

TEST_F(InterfaceFeatures, TheInterfaceTypeIsTheSingleEntryOfTheTransportType)
{
    struct TypeCase {
        const char* tl_type;
        const char* entry;
        int64_t value;
    };
    for (const TypeCase c : {TypeCase{"U3V", "USB3Vision", 4}, TypeCase{"GEV", "GigEVision", 0},
                             TypeCase{"Custom", "Custom", 5}}) {
        // Each pass opens a new chain within the same test, so the previous one is torn down and
        // its handle cleared before the registry changes. The fixture's TearDown runs once more
        // after the last pass.
        ProducerChain::TearDown();
        hTL = nullptr;
        set_up_registry(c.tl_type, 1);
        ASSERT_NO_FATAL_FAILURE(open_interface());
        const ModulePort iface = port(hIface);
        const pugi::xml_node type = iface.node("InterfaceType");
        EXPECT_EQ(std::distance(type.children("EnumEntry").begin(), type.children("EnumEntry").end()), 1);
        EXPECT_STREQ(type.child("EnumEntry").attribute("Name").value(), c.entry);
        EXPECT_EQ(type.child("Value").text().as_llong(), c.value) << c.tl_type;
        // The subnet selector has to be present for GEV and absent for the other two types, so
        // both directions are checked.
        EXPECT_EQ(iface.has("GevInterfaceSubnetSelector"), std::string(c.tl_type) == "GEV") << c.tl_type;
    }
}

TEST_F(InterfaceFeatures, DeviceUpdateListSucceedsWhenNothingChanged)
{
    ASSERT_NO_FATAL_FAILURE(open_interface());
    EXPECT_EQ(port(hIface).execute("DeviceUpdateList").code, GC_ERR_SUCCESS);
}

} // namespace
} // namespace ModuleFeaturesTest
