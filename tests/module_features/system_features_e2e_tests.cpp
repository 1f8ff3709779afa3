// The transport layer's features on the system's port of the loaded producer.
#include "ProducerChain.h"

namespace ModuleFeaturesTest {
namespace {

// Works on the system alone: no interface, device or stream is opened here, and the tests compare
// port features with the answers of the TL functions on hTL.
class SystemFeatures : public ProducerChain {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(open_system()); }

    // Asks the producer afresh at each call, so tests can compare the count before and after an
    // update. A failed call is reported and counts as 0.
    uint32_t interface_count()
    {
        uint32_t count = 0;
        EXPECT_EQ(gentl.TLGetNumInterfaces(hTL, &count), GC_ERR_SUCCESS);
        return count;
    }
};

TEST_F(SystemFeatures, ACustomProducerHasTheSingleTLTypeCustomAndNoGigEVisionInterfaceFeatures)
{
    const ModulePort system = port(hTL);
    ASSERT_TRUE(system.loaded());
    const pugi::xml_node tl_type = system.node("TLType");
    std::vector<std::string> entries;
    for (const pugi::xml_node entry : tl_type.children("EnumEntry"))
        entries.emplace_back(entry.attribute("Name").value());
    // Comparing whole vectors checks the name and also that there is no second entry.
    EXPECT_EQ(entries, std::vector<std::string>{"Custom"});
    EXPECT_EQ(tl_type.child("EnumEntry").child("Value").text().as_llong(), 6);
    // The node's own value equals the value of its single entry, so the enumeration stands on
    // "Custom".
    EXPECT_EQ(tl_type.child("Value").text().as_llong(), 6);
    EXPECT_STREQ(tl_type.child_value("ImposedAccessMode"), "RO");
    for (const char* gev : {"GevInterfaceMACAddress", "GevInterfaceDefaultIPAddress", "GevInterfaceDefaultSubnetMask",
                            "GevInterfaceDefaultGateway"})
        EXPECT_FALSE(system.has(gev)) << gev;
}

TEST_F(SystemFeatures, VersionsReadTheGenTLAndSFNCVersions)
{
    const ModulePort system = port(hTL);
    int64_t major = 0, minor = 0;
    // The GenTL version is read through the port, while the SFNC version below is taken from Value
    // elements in the description and needs no port read.
    EXPECT_EQ(system.feature_integer("GenTLVersionMajor", major).code, GC_ERR_SUCCESS);
    EXPECT_EQ(system.feature_integer("GenTLVersionMinor", minor).code, GC_ERR_SUCCESS);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 5);
    EXPECT_EQ(system.node("GenTLSFNCVersionMajor").child("Value").text().as_llong(), 1);
    EXPECT_EQ(system.node("GenTLSFNCVersionMinor").child("Value").text().as_llong(), 2);
}

TEST_F(SystemFeatures, TextFeaturesReadAsTheirInfoQueries)
{
    const ModulePort system = port(hTL);
    // Only the first element spells out std::pair. It fixes the element type of the list, and the
    // braces after it are converted to that type.
    for (const auto& [feature, command] : {std::pair{"TLID", TL_INFO_ID}, {"TLVendorName", TL_INFO_VENDOR},
                                           {"TLModelName", TL_INFO_MODEL}, {"TLVersion", TL_INFO_VERSION},
                                           {"TLFileName", TL_INFO_NAME}, {"TLDisplayName", TL_INFO_DISPLAYNAME},
                                           {"TLPath", TL_INFO_PATHNAME}}) {
        std::string expected(4128, '\0');
        size_t size = expected.size();
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        ASSERT_EQ(gentl.TLGetInfo(hTL, command, &type, expected.data(), &size), GC_ERR_SUCCESS) << feature;
        std::string text;
        EXPECT_EQ(system.feature_text(feature, text).code, GC_ERR_SUCCESS) << feature;
        // The expected string still has its full buffer length. c_str() ends it at the terminator,
        // so only the text is compared.
        EXPECT_EQ(text, expected.c_str()) << feature;
    }
}

TEST_F(SystemFeatures, ASelectorBeyondTheListFailsTheInterfaceFeaturesUntilSetBack)
{
    const ModulePort system = port(hTL);
    // Makes sure that index 5 lies beyond the list. With five interfaces or fewer the highest
    // valid index is 4.
    ASSERT_LT(interface_count(), 5u);
    // The write itself succeeds although the index is out of range. The selector is checked only
    // when a feature that depends on it is read.
    ASSERT_EQ(system.write_integer(system.register_of("InterfaceSelector"), 5).code, GC_ERR_SUCCESS);
    std::string text;
    const ReadResult display_name = system.feature_text("InterfaceDisplayName", text);
    EXPECT_EQ(display_name.code, GC_ERR_INVALID_INDEX);
    // The two features report the same code with different texts, so each message is checked
    // separately.
    EXPECT_EQ(display_name.message, "Unexpected interface selector");
    const ReadResult id = system.feature_text("InterfaceID", text);
    EXPECT_EQ(id.code, GC_ERR_INVALID_INDEX);
    EXPECT_EQ(id.message, "iIndex >= numIfaces");

    // The selector keeps its value between reads, so it has to be written back before the
    // interface features can answer again.
    ASSERT_EQ(system.write_integer(system.register_of("InterfaceSelector"), 0).code, GC_ERR_SUCCESS);
    std::string expected(256, '\0');
    size_t size = expected.size();
    ASSERT_EQ(gentl.TLGetInterfaceID(hTL, 0, expected.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(system.feature_text("InterfaceID", text).code, GC_ERR_SUCCESS);
    EXPECT_EQ(text, expected.c_str());
}

TEST_F(SystemFeatures, InterfaceUpdateListRefreshesTheListAndTheSelectorMaximum)
{
    const ModulePort system = port(hTL);
    const uint32_t before = interface_count();
    // Guards the subtraction below: before is unsigned, and 0 - 1 would wrap to 4294967295.
    ASSERT_GT(before, 0u);
    // pMax holds the name of another node, so the maximum is read from the device side each time
    // and can follow the list.
    const std::string max_register = system.node("InterfaceSelector").child_value("pMax");
    int64_t max = -1;
    ASSERT_EQ(system.read_integer(max_register, max).code, GC_ERR_SUCCESS);
    // The selector counts from zero: with two interfaces the maximum is 1.
    EXPECT_EQ(max, before - 1);

    gentl.DoAddInterface("Added");
    ASSERT_EQ(interface_count(), before); // listed only by an update
    ASSERT_EQ(system.execute("InterfaceUpdateList").code, GC_ERR_SUCCESS);
    EXPECT_EQ(interface_count(), before + 1);
    ASSERT_EQ(system.read_integer(max_register, max).code, GC_ERR_SUCCESS);
    // The list has grown to before + 1 entries, so the last valid index is now before.
    EXPECT_EQ(max, before);
}

TEST_F(SystemFeatures, TheSelectorCarriesTheInterfaceListEventAndTheEventNodesNeedNoModuleRegister)
{
    const ModulePort system = port(hTL);
    // The same event ID on the selector and on the event port ties both to one event.
    EXPECT_STREQ(system.node("InterfaceSelector").child_value("EventID"), "4001");
    EXPECT_STREQ(system.node("EventInterfaceListChangedPort").child_value("EventID"), "4001");
    EXPECT_STREQ(system.node("EventInterfaceListChangedRegister").child_value("pPort"),
                 "EventInterfaceListChangedPort");
    // Following the event feature to its register must end at the node whose pPort is the event
    // port checked above, not at one on the module's port.
    EXPECT_EQ(system.register_of("EventInterfaceListChanged"), "EventInterfaceListChangedRegister");
}

} // namespace
} // namespace ModuleFeaturesTest
