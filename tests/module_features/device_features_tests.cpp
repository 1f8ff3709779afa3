// The device module's features, through the C API over the generic modules with fixture hooks,
// which can lose a device and give it any record.
#include "ApiTest.h"
#include "LinkedPortApi.h"

namespace ModuleFeaturesTest {
namespace {

using namespace ModulesTest;

// Each test changes the record of a device first, opens the device afterwards and then compares
// what its port serves. hIface and hDevice hold the pair opened last; a test that opens more than
// once closes the interface in between.
class DeviceFeatures : public ApiTest {
protected:
    // Opens "dev0" of "if0" after `edit` changed its record.
    template <typename Edit>
    ModulePort open_edited_device(Edit edit, DEVICE_ACCESS_FLAGS flags = DEVICE_ACCESS_CONTROL)
    {
        // The record stays in the fixture world, so edits add up: a second call within one test
        // starts from what the first one left.
        edit(world().devices["if0"][0]);
        hIface = open_interface("if0");
        hDevice = open_device(hIface, "dev0", flags);
        return ModulePort(linked_port_api(), hDevice);
    }

    static int64_t read(const ModulePort& device, const char* feature)
    {
        // The -1 remains when the feature has no register, so a missing feature cannot pass for
        // one that reads 0, such as the type of a GEV device.
        int64_t value = -1;
        EXPECT_EQ(device.feature_integer(feature, value).code, GC_ERR_SUCCESS) << feature;
        return value;
    }

    static std::vector<std::string> entries(const ModulePort& port, const char* enumeration)
    {
        std::vector<std::string> names;
        // Names come in document order, which the comparisons with a vector depend on. An absent
        // enumeration gives an empty list.
        for (const pugi::xml_node entry : port.node(enumeration).children("EnumEntry"))
            names.emplace_back(entry.attribute("Name").value());
        return names;
    }

    IF_HANDLE hIface = nullptr;
    DEV_HANDLE hDevice = nullptr;
};

TEST_F(DeviceFeatures, ACustomDeviceHasTypeCustomStandardEndiannessAndNoGigEVisionFeatures)
{
    // Only the transport type is changed, so the type, the endianness entry and the absence of the
    // Gev features all follow from that one field.
    const ModulePort device = open_edited_device([](DeviceInfo& info) { info.tl_type = "Custom"; });
    ASSERT_TRUE(device.loaded());
    EXPECT_EQ(read(device, "DeviceType"), 5);
    EXPECT_EQ(entries(device, "DeviceEndianessMechanism"), std::vector<std::string>{"Standard"});
    EXPECT_EQ(device.node("DeviceEndianessMechanism").child("Value").text().as_llong(), 1);
    for (const char* gev : {"GevDeviceMACAddress", "GevDeviceIPAddress", "GevDeviceSubnetMask", "GevDeviceGateway",
                            "DeviceChunkDataFormat"})
        EXPECT_FALSE(device.has(gev)) << gev;
    // Each failure is reported by itself and does not end the test, so one run shows them all.
    for (const std::string& failure : document_failures(linked_port_api(), hDevice))
        ADD_FAILURE() << failure;
}

TEST_F(DeviceFeatures, TheDeviceTypeFollowsTheTransportType)
{
    struct TypeCase {
        const char* tl_type;
        int64_t value;
    };
    // GEVX shares the value 5 with the Custom device of the test above; the other types have a
    // value of their own.
    for (const TypeCase c : {TypeCase{"GEV", 0}, TypeCase{"CL", 1}, TypeCase{"CLHS", 2}, TypeCase{"CXP", 3},
                             TypeCase{"U3V", 4}, TypeCase{"GEVX", 5}}) {
        // Changed before the interface and device are opened, and both are opened anew in each
        // round, so that every read sees the round's own type.
        world().devices["if0"][0].tl_type = c.tl_type;
        DEV_HANDLE hDev = nullptr;
        IF_HANDLE hIf = open_interface("if0");
        // Fatal, because the next line would otherwise read through a null handle.
        ASSERT_EQ(IFOpenDevice(hIf, "dev0", DEVICE_ACCESS_CONTROL, &hDev), GC_ERR_SUCCESS);
        EXPECT_EQ(read(ModulePort(linked_port_api(), hDev), "DeviceType"), c.value) << c.tl_type;
        ASSERT_EQ(IFClose(hIf), GC_ERR_SUCCESS);
    }
}

TEST_F(DeviceFeatures, AGigEVisionDeviceShowsItsNetworkValuesAsConstants)
{
    const ModulePort device = open_edited_device([](DeviceInfo& info) {
        info.gev_ip_address = 0xC0A80102;
        info.gev_subnet_mask = 0xFFFFFF00;
        info.gev_gateway = 0xC0A80101;
        info.gev_mac_address = 0x0030531A2B3C;
    });
    struct ConstantCase {
        const char* feature;
        int64_t value;
        const char* representation;
    };
    for (const ConstantCase c : {ConstantCase{"GevDeviceIPAddress", 0xC0A80102, "IPV4Address"},
                                 ConstantCase{"GevDeviceSubnetMask", 0xFFFFFF00, "IPV4Address"},
                                 ConstantCase{"GevDeviceGateway", 0xC0A80101, "IPV4Address"},
                                 ConstantCase{"GevDeviceMACAddress", 0x0030531A2B3C, "MACAddress"}}) {
        const pugi::xml_node node = device.node(c.feature);
        // The value is taken from the document itself, without a register read. It is compared in
        // 64 bits, so 0xFFFFFF00 has to appear as 4294967040 and not as a negative number.
        EXPECT_EQ(node.child("Value").text().as_llong(), c.value) << c.feature;
        EXPECT_STREQ(node.child_value("Representation"), c.representation) << c.feature;
        EXPECT_STREQ(node.child_value("ImposedAccessMode"), "RO") << c.feature;
    }
    // The counterpart of the Custom device's test, where this enumeration must be absent.
    EXPECT_EQ(entries(device, "DeviceChunkDataFormat"), std::vector<std::string>{"GigEVision"});
    EXPECT_EQ(read(device, "DeviceType"), 0);
    for (const std::string& failure : document_failures(linked_port_api(), hDevice))
        ADD_FAILURE() << failure;
}

TEST_F(DeviceFeatures, ALostDeviceFailsItsInfoFeaturesWhileStreamIDStillReads)
{
    const ModulePort device = open_edited_device([](DeviceInfo&) {});
    // The loss comes after the constructor has fetched the document, so the failure below belongs
    // to the feature's read and not to the download.
    device_behind(hDevice).signal_device_lost();
    std::string text;
    // The message is captured inside this call, so the successful StreamID read further down
    // cannot disturb it.
    const ReadResult vendor = device.feature_text("DeviceVendorName", text);
    EXPECT_EQ(vendor.code, GC_ERR_CUSTOM_ID);
    EXPECT_EQ(vendor.message, "Device lost");
    EXPECT_EQ(device.feature_text("StreamID", text).code, GC_ERR_SUCCESS);
    EXPECT_EQ(text, "dev0/stream0");
}

TEST_F(DeviceFeatures, ADeviceWithoutSerialNumberOrVersionReadsThemAsEmptyTexts)
{
    const ModulePort device = open_edited_device([](DeviceInfo& info) {
        info.serial_number.clear();
        info.version.clear();
    });
    for (const char* feature : {"DeviceSerialNumber", "DeviceVersion"}) {
        // Preset because read_text leaves the text alone when the register is missing; an
        // untouched "stale" then fails the comparison with the empty text.
        std::string text = "stale";
        EXPECT_EQ(device.feature_text(feature, text).code, GC_ERR_SUCCESS) << feature;
        EXPECT_EQ(text, "") << feature;
    }
    // The info query still tells that the device has none.
    char buffer[64];
    size_t size = sizeof buffer;
    INFO_DATATYPE type{};
    EXPECT_EQ(DevGetInfo(hDevice, DEVICE_INFO_VERSION, &type, buffer, &size), GC_ERR_NOT_AVAILABLE);
    for (const std::string& failure : document_failures(linked_port_api(), hDevice))
        ADD_FAILURE() << failure;
}

TEST_F(DeviceFeatures, OptionalTextsAreInTheDocumentOnlyWhenTheRecordCarriesThem)
{
    {
        // The inner scope ends this ModulePort before its interface is closed, so no object is
        // left that would read through a closed handle.
        const ModulePort device = open_edited_device([](DeviceInfo& info) { info.family_name = "Family A"; });
        EXPECT_STREQ(device.node("DeviceFamilyName").child_value("Value"), "Family A");
        EXPECT_FALSE(device.has("DeviceManufacturerInfo"));
    }
    // The second half opens "if0" and "dev0" again, so the first pair is closed beforehand.
    ASSERT_EQ(IFClose(hIface), GC_ERR_SUCCESS);
    const ModulePort device = open_edited_device([](DeviceInfo& info) {
        // The record still carries the family name from the first half; without the reset the
        // feature would be in this document too.
        info.family_name.reset();
        info.manufacturer_info = "Made here";
    });
    EXPECT_FALSE(device.has("DeviceFamilyName"));
    EXPECT_STREQ(device.node("DeviceManufacturerInfo").child_value("Value"), "Made here");
}

TEST_F(DeviceFeatures, StreamSelectorIsFixedAtTheFirstStream)
{
    const ModulePort device = open_edited_device([](DeviceInfo&) {});
    const pugi::xml_node selector = device.node("StreamSelector");
    // Equal bounds leave 0 as the one stream that can be selected, and StreamID below names that
    // stream.
    EXPECT_EQ(selector.child("Min").text().as_llong(), 0);
    EXPECT_EQ(selector.child("Max").text().as_llong(), 0);
    std::string text;
    EXPECT_EQ(device.feature_text("StreamID", text).code, GC_ERR_SUCCESS);
    EXPECT_EQ(text, "dev0/stream0");
    // A thousand million ticks a second, so one timestamp tick is a nanosecond.
    EXPECT_EQ(read(device, "DeviceTimestampFrequency"), 1000000000);
}

TEST_F(DeviceFeatures, AccessStatusIsTheOpenDevicesOwn)
{
    struct AccessCase {
        DEVICE_ACCESS_FLAGS flags;
        int64_t status;
    };
    // Control and exclusive access both read as 5; only read-only access differs, with 6.
    for (const AccessCase c : {AccessCase{DEVICE_ACCESS_READONLY, 6}, AccessCase{DEVICE_ACCESS_CONTROL, 5},
                               AccessCase{DEVICE_ACCESS_EXCLUSIVE, 5}}) {
        const ModulePort device = open_edited_device([](DeviceInfo&) {}, c.flags);
        EXPECT_EQ(read(device, "DeviceAccessStatus"), c.status);
        // Releases the device before the next round opens it with other flags.
        ASSERT_EQ(IFClose(hIface), GC_ERR_SUCCESS);
    }
}

} // namespace
} // namespace ModuleFeaturesTest
