// The interface module's document for every transport type, and the GigE Vision values it
// reports, through the shipped module.
#include "PortDocumentCheck.h"
#include "VirtualProducer.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstring>

namespace VirtualCameraTest {
namespace {

using namespace GenTL;
using GenTL::Testing::PortDocumentReport;

// Packs four octets with the first in the top byte, so ip(10, 0, 0, 2) is 0x0A000002. Octets are
// not masked: one above 255 would spill into its neighbour.
constexpr uint32_t ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return a << 24 | b << 16 | c << 8 | d;
}

// Reads Integer features by name through the register their value points at.
class FeatureReader {
public:
    // Parses the document once but holds the producer by reference, so the producer and the open
    // port must outlive the reader.
    FeatureReader(ProducerModule& gentl, PORT_HANDLE hPort, const std::string& document)
        : gentl_(gentl), hPort_(hPort)
    {
        loaded_ = document_.load_string(document.c_str());
    }

    // Nothing when the feature or its register is missing or the read fails.
    std::optional<int64_t> integer(const char* feature)
    {
        const pugi::xml_node root = document_.document_element();
        // Only direct children of the root are searched; a feature nested deeper would not be
        // found. A pugixml lookup on an empty node gives another empty node, so one check after
        // the chain is enough.
        const pugi::xml_node node = root.find_child_by_attribute("Integer", "Name", feature);
        const pugi::xml_node value = node.child("pValue");
        if (!loaded_ || node.empty() || value.empty())
            return std::nullopt;
        const pugi::xml_node reg = root.find_child_by_attribute("Name", value.text().get());
        const uint64_t address = std::stoull(reg.child_value("Address"), nullptr, 0);
        size_t length = reg.child("Length").text().as_ullong();
        // The value is read into eight bytes, so a longer register would overrun them. A missing
        // Length converts to 0 and is refused here too.
        if (reg.empty() || length == 0 || length > 8)
            return std::nullopt;
        uint64_t raw = 0;
        if (gentl_.GCReadPort(hPort_, address, &raw, &length) != GC_ERR_SUCCESS)
            return std::nullopt;
        return static_cast<int64_t>(raw); // little-endian registers
    }

    bool write_integer_register(const char* feature, uint32_t value)
    {
        const pugi::xml_node root = document_.document_element();
        const pugi::xml_node node = root.find_child_by_attribute("Integer", "Name", feature);
        const pugi::xml_node reg = root.find_child_by_attribute("Name", node.child_value("pValue"));
        if (reg.empty())
            return false;
        size_t length = reg.child("Length").text().as_ullong();
        return gentl_.GCWritePort(hPort_, std::stoull(reg.child_value("Address"), nullptr, 0), &value, &length) ==
               GC_ERR_SUCCESS;
    }

private:
    ProducerModule& gentl_;
    PORT_HANDLE hPort_;
    pugi::xml_document document_;
    bool loaded_ = false;
};

class InterfaceDocument : public testing::Test, public VirtualProducer {
protected:
    // Holds one system at a time: open_first_interface overwrites it, so a test that opens several
    // must close each before the next.
    TL_HANDLE hTL = nullptr;

    // A fatal failure here makes GoogleTest skip the test body, while TearDown still runs.
    void SetUp() override { ASSERT_EQ(gentl.GCInitLib(), GC_ERR_SUCCESS); }
    void TearDown() override { gentl.GCCloseLib(); }

    // Opens a new system and its first interface, with the device list updated.
    IF_HANDLE open_first_interface()
    {
        EXPECT_EQ(gentl.TLOpen(&hTL), GC_ERR_SUCCESS);
        const std::vector<InterfaceView> listed = interfaces(hTL);
        if (listed.empty())
            return nullptr;
        const IF_HANDLE hIface = open_interface(hTL, listed[0].id);
        // Called for its effect on the interface's device list; the returned views are not needed.
        devices(hIface);
        return hIface;
    }

    // Hands the module's own port exports to the checker, so the document is fetched and its
    // registers are accessed as a client would do it. The report also carries the document text,
    // which FeatureReader parses again.
    PortDocumentReport check(IF_HANDLE hIface)
    {
        return GenTL::Testing::check_port_document(
            {gentl.GCGetNumPortURLs, gentl.GCGetPortURL, gentl.GCReadPort, gentl.GCWritePort}, hIface);
    }
};

TEST_F(InterfaceDocument, EveryTransportTypeServesADocumentThatValidatesAndReads)
{
    for (const char* type : {"GEV", "U3V", "Custom", "gev", "", "Mixed", "CL", "IIDC", "UVC", "CXP", "CLHS",
                             "Ethernet", "PCI"}) {
        SCOPED_TRACE(type);
        // The reset empties the registry and sets the type of interfaces made later. Adding
        // devices to the empty registry then creates the one interface that this pass opens.
        gentl.DoResetEnumeration(type);
        gentl.DoAddDevices(2, nullptr);
        const IF_HANDLE hIface = open_first_interface();
        ASSERT_NE(hIface, nullptr);
        const PortDocumentReport report = check(hIface);
        // Non-fatal, so one run shows every failure of a type and goes on to the next type.
        for (const std::string& failure : report.failures)
            ADD_FAILURE() << failure;
        // Without this, a document from which nothing was read would pass with an empty failure
        // list.
        EXPECT_GT(report.features_read, 0);
        EXPECT_EQ(gentl.TLClose(hTL), GC_ERR_SUCCESS);
    }
}

TEST_F(InterfaceDocument, TestModeGigEVisionInterfaceReportsItsSubnetAndGateway)
{
    // Must come before the system is opened, which takes its interfaces from the registry at that
    // point.
    gentl.DoResetForTests();
    const IF_HANDLE hIface = open_first_interface();
    ASSERT_NE(hIface, nullptr);
    const PortDocumentReport report = check(hIface);
    FeatureReader features(gentl, hIface, report.document);
    // A feature that cannot be read gives an empty optional, which equals no number, so it fails
    // the comparison instead of passing for zero.
    EXPECT_EQ(features.integer("GevInterfaceSubnetIPAddress"), ip(10, 0, 0, 2));
    EXPECT_EQ(features.integer("GevInterfaceSubnetMask"), ip(255, 255, 255, 0));
    EXPECT_EQ(features.integer("GevInterfaceGateway"), ip(10, 0, 0, 1));
    EXPECT_EQ(features.integer("DeviceTLVersionMajor"), 1);
    EXPECT_EQ(features.integer("DeviceTLVersionMinor"), 2);
    // The first device on an interface shares the interface's own host address, .2; later devices
    // count up from there.
    EXPECT_EQ(features.integer("GevDeviceIPAddress"), ip(10, 0, 0, 2));
    EXPECT_EQ(features.integer("GevDeviceGateway"), ip(10, 0, 0, 1));
}

TEST_F(InterfaceDocument, SecondGigEVisionInterfaceOfASystemHasTheNextSubnet)
{
    gentl.DoResetEnumeration("GEV");
    gentl.DoAddInterface("first");
    gentl.DoAddInterface("second");
    gentl.DoAddDevice(nullptr, nullptr, nullptr, nullptr); // into the registry's first interface
    EXPECT_EQ(gentl.TLOpen(&hTL), GC_ERR_SUCCESS);
    ASSERT_EQ(interfaces(hTL).size(), 2u);
    const IF_HANDLE hIface = open_interface(hTL, "HCYVirt/GEV1");
    const PortDocumentReport report = check(hIface);
    FeatureReader features(gentl, hIface, report.document);
    EXPECT_EQ(features.integer("GevInterfaceSubnetIPAddress"), ip(10, 0, 1, 2));
    EXPECT_EQ(features.integer("GevInterfaceGateway"), ip(10, 0, 1, 1));
}

TEST_F(InterfaceDocument, OtherDevicesReportTransportLayerVersionOneZero)
{
    // Type strings are case-sensitive: lower-case "gev" is not GigE Vision, so its device is a
    // Custom one with version 1.0 instead of 1.2.
    gentl.DoResetEnumeration("gev");
    gentl.DoAddDevice(nullptr, nullptr, nullptr, nullptr);
    const IF_HANDLE hIface = open_first_interface();
    ASSERT_NE(hIface, nullptr);
    const PortDocumentReport report = check(hIface);
    FeatureReader features(gentl, hIface, report.document);
    EXPECT_EQ(features.integer("DeviceTLVersionMajor"), 1);
    EXPECT_EQ(features.integer("DeviceTLVersionMinor"), 0);
}

} // namespace
} // namespace VirtualCameraTest
