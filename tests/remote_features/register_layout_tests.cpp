/*
 * Holds the register table of the remote device against the GenApi XML document that the loaded
 * producer serves. The table is first pinned to a few fixed addresses on its own; the document is
 * then searched by XPath for its registers, features, pixel formats and the links between nodes. A
 * row added, removed or resized in the table thus has to agree with the document, and clients find
 * the registers where the device keeps them.
 */
#include "RemoteDeviceFixture.h"

#include "PortDocumentCheck.h"
#include "virtual_camera/features/RemoteDeviceRegisterTable.h"

#include <gmock/gmock.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

using namespace GenTL;
using VirtualCamera::remote_device_registers;
using VirtualCamera::remote_register_address;

namespace {

// A linear search; an unknown name gives the table's size, one past the last row, so callers must
// pass names that exist.
constexpr std::size_t index_of(std::string_view name)
{
    for (std::size_t i = 0; i < remote_device_registers.size(); ++i)
        if (remote_device_registers[i].register_name == name)
            return i;
    return remote_device_registers.size();
}

TEST(RegisterTable, PlacesTheFirstRegistersAndSkipsTheTextRegister)
{
    EXPECT_EQ(remote_register_address(index_of("AcquisitionStartRegister")), 0x0D120000u);
    EXPECT_EQ(remote_register_address(index_of("AcquisitionStopRegister")), 0x0D120004u);
    // A register starts where the one before it ends: the first takes 4 bytes, the text register
    // 4096. The last address checked lies 0x1140 bytes past the first, so a changed length ahead
    // of it shows up there.
    const auto text = index_of("GeneratorSourcePath_Register");
    EXPECT_EQ(remote_register_address(text + 1), remote_register_address(text) + 4096);
    EXPECT_EQ(remote_register_address(index_of("VignetteParamOuterOffset_Register")), 0x0D121140u);
}

using RemoteDocument = RemoteDevice;

TEST_F(RemoteDocument, HoldsEveryRegisterAtItsTableAddressWithItsLength)
{
    const std::string& document = features().document();
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(document.c_str()));
    for (std::size_t i = 0; i < remote_device_registers.size(); ++i) {
        const auto& row = remote_device_registers[i];
        const std::string query = "//*[@Name='" + std::string(row.register_name) + "']";
        // A missing node ends the test, as nothing could be read from it; a wrong address or
        // length is only recorded, so one run lists all the rows that differ.
        const pugi::xml_node reg = xml.select_node(query.c_str()).node();
        ASSERT_TRUE(reg) << row.register_name;
        EXPECT_EQ(reg.child("Address").text().as_ullong(), remote_register_address(i)) << row.register_name;
        EXPECT_EQ(reg.child("Length").text().as_uint(), row.length) << row.register_name;
        const std::string feature_query = "//*[@Name='" + std::string(row.feature) + "']";
        EXPECT_TRUE(xml.select_node(feature_query.c_str())) << row.feature;
    }
}

TEST_F(RemoteDocument, ValidatesAndAravisReadsEveryReadableFeature)
{
    const Testing::PortDocumentReport report =
        Testing::check_port_document({gentl.GCGetNumPortURLs, gentl.GCGetPortURL, gentl.GCReadPort, gentl.GCWritePort}, port);
    for (const auto& failure : report.failures)
        ADD_FAILURE() << failure;
    // Without this floor, a check that found no features to read would report no failures and
    // pass.
    EXPECT_GE(report.features_read, 60);
}

TEST_F(RemoteDocument, OffersExactlyTheDevicePixelFormats)
{
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(features().document().c_str()));
    const auto entries = xml.select_nodes("//Enumeration[@Name='PixelFormat']/EnumEntry");
    // Asserted before end() - 1 is dereferenced below. Together with the first and last names, the
    // count catches an entry lost or appended.
    ASSERT_EQ(entries.size(), 44u);
    EXPECT_STREQ(entries.first().node().attribute("Name").value(), "Mono8");
    EXPECT_STREQ((entries.end() - 1)->node().attribute("Name").value(), "PolarizedADIRGB16");
}

// A query that matches nothing gives an empty vector, so a missing link fails the comparison with
// its expected names.
std::vector<std::string> texts_of(const pugi::xml_document& xml, const std::string& query)
{
    std::vector<std::string> texts;
    for (const auto& node : xml.select_nodes(query.c_str()))
        texts.emplace_back(node.node().text().get());
    return texts;
}

TEST_F(RemoteDocument, LinksTheFormatFeaturesToWhatChangesThem)
{
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(features().document().c_str()));
    using testing::ElementsAre;
    // In GenApi a pInvalidator names a node whose change makes the cached value stale. Setting the
    // source path can change Width, and without this link a client could go on showing the old
    // one; PayloadSize needs the same for its five inputs.
    EXPECT_THAT(texts_of(xml, "//Integer[@Name='Width']/pInvalidator"), ElementsAre("GeneratorSourcePath"));
    EXPECT_THAT(texts_of(xml, "//Integer[@Name='Width']/pIsLocked"), ElementsAre("TLParamsLocked"));
    EXPECT_THAT(texts_of(xml, "//Integer[@Name='PayloadSize']/pInvalidator"),
                ElementsAre("Width", "Height", "PixelFormat", "ChunkModeActiveRegister", "ChunkEnableRegister"));
    EXPECT_THAT(texts_of(xml, "//Integer[@Name='BinningVertical']/ValidValueSet"), ElementsAre("1;2;4"));
    const auto acquisition = texts_of(xml, "//Category[@Name='AcquisitionControl']/pFeature");
    // Guards back() below, which must not be called on an empty vector.
    ASSERT_GE(acquisition.size(), 2u);
    EXPECT_THAT(acquisition, testing::Contains("ResultingFrameRate"));
    EXPECT_EQ(acquisition.back(), "TriggerDebouncer");
}

} // namespace
