/*
 * Checks the line, strobe and user set features of the remote device, by value and by their place
 * in the XML document. The value tests set a feature through GenApi or write its register, then
 * read it back to see what was stored, shared or refused. The document tests parse the XML and
 * compare category lists and enumeration entries in order. The last test hands the producer's port
 * functions to a checker that goes through the whole document.
 */
#include "RemoteDeviceFixture.h"

#include "PortDocumentCheck.h"

#include <gmock/gmock.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

using namespace GenTL;

namespace {

using DigitalIOFeatures = RemoteDevice;

// Returns the names in document order, which the callers rely on when they compare positions. An
// unknown category gives an empty list. The name goes into the XPath unescaped, so it must not
// contain an apostrophe.
std::vector<std::string> listed_features(const pugi::xml_document& xml, const std::string& category)
{
    std::vector<std::string> names;
    const std::string query = "//Category[@Name='" + category + "']/pFeature";
    for (const auto& link : xml.select_nodes(query.c_str()))
        names.emplace_back(link.node().text().get());
    return names;
}

TEST_F(DigitalIOFeatures, LineNameIsTheConstantGpio0)
{
    auto& camera = features();
    EXPECT_EQ(camera.get("LineName"), "GPIO0");
    EXPECT_FALSE(camera.is_writable("LineName"));
    // The write has to be refused with an error, and the read after it shows that the refusal left
    // the value alone.
    EXPECT_NE(camera.set("LineName", "GPIO1"), std::nullopt);
    EXPECT_EQ(camera.get("LineName"), "GPIO0");
}

// The lines share one LineMode and the outputs share one UserOutputValue. A value written under
// Line0 is read back under Line1; with storage per line the second read could differ.
TEST_F(DigitalIOFeatures, SelectorsSelectNothing)
{
    auto& camera = features();
    ASSERT_EQ(camera.set("LineSelector", "Line0"), std::nullopt);
    ASSERT_EQ(camera.set("LineMode", "Output"), std::nullopt);
    ASSERT_EQ(camera.set("LineSelector", "Line1"), std::nullopt);
    EXPECT_EQ(camera.get("LineMode"), "Output");
    ASSERT_EQ(camera.set("UserOutputValue", "true"), std::nullopt);
    ASSERT_EQ(camera.set("UserOutputSelector", "UserOutput1"), std::nullopt);
    EXPECT_EQ(camera.get("UserOutputValue"), "true");
}

// A feature and the text to write to it, which must also be the text read back.
struct stored_case {
    const char* feature;
    const char* written;
};

class StoredIOFeatures : public RemoteDevice, public testing::WithParamInterface<stored_case> {};

TEST_P(StoredIOFeatures, KeepWhatIsWritten)
{
    auto& camera = features();
    ASSERT_EQ(camera.set(GetParam().feature, GetParam().written), std::nullopt);
    EXPECT_EQ(camera.get(GetParam().feature), GetParam().written);
}

// The feature name becomes the test name. GoogleTest needs those unique, so a second value for the
// same feature would need another naming scheme.
INSTANTIATE_TEST_SUITE_P(Lines, StoredIOFeatures,
                         testing::Values(stored_case{"LineInverter", "true"}, stored_case{"LineSource", "AcquisitionActive"},
                                         stored_case{"StrobeEnable", "On"}, stored_case{"StrobePolarity", "ActiveHigh"},
                                         stored_case{"StrobeOperation", "Exposure"}),
                         [](const auto& info) { return std::string(info.param.feature); });

TEST_F(DigitalIOFeatures, LineStatusIsStoredAndItsInvalidateDoesNothing)
{
    // Read-only for GenApi, but the register takes a raw write.
    EXPECT_EQ(write<uint8_t>("LineStatus_Register", 1), GC_ERR_SUCCESS);
    uint8_t status = 0;
    ASSERT_EQ(read("LineStatus_Register", status), GC_ERR_SUCCESS);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(execute("LineStatusInvalidate_Register"), GC_ERR_SUCCESS);
    EXPECT_EQ(features().execute("LineStatusInvalidate"), std::nullopt);
    // Still true after the invalidate command was run both by register and through GenApi, so
    // neither cleared or refreshed the stored 1.
    EXPECT_EQ(features().get("LineStatus"), "true");
}

TEST_F(DigitalIOFeatures, DocumentPlacesLineNameAndTheDigitalIOCategory)
{
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(features().document().c_str()));
    const auto control = listed_features(xml, "DigitalIOControl");
    ASSERT_FALSE(control.empty());
    EXPECT_EQ(control.back(), "LineName");
    // ElementsAre fixes the order as well as the content.
    EXPECT_THAT(listed_features(xml, "DigitalIO"), testing::ElementsAre("StrobeEnable", "StrobePolarity", "StrobeOperation"));
    const auto root = listed_features(xml, "Root");
    // Last, or just before the test features of a test device.
    const auto digital_io = std::find(root.begin(), root.end(), "DigitalIO");
    // Must be an ASSERT: the next line steps past the iterator, which is not allowed at the end.
    ASSERT_NE(digital_io, root.end());
    const auto after = digital_io + 1;
    EXPECT_TRUE(after == root.end() || *after == "TestCategory");
    // Pairs each entry's name with its value as text, in document order, so numbers are compared
    // as strings such as "0".
    const auto entries = [&](const std::string& enumeration) {
        std::vector<std::pair<std::string, std::string>> found;
        const std::string query = "//Enumeration[@Name='" + enumeration + "']/EnumEntry";
        for (const auto& entry : xml.select_nodes(query.c_str()))
            found.emplace_back(entry.node().attribute("Name").value(), entry.node().child_value("Value"));
        return found;
    };
    using entry = std::pair<std::string, std::string>;
    EXPECT_THAT(entries("StrobeEnable"), testing::ElementsAre(entry{"Off", "0"}, entry{"On", "1"}));
    EXPECT_THAT(entries("StrobePolarity"), testing::ElementsAre(entry{"ActiveLow", "0"}, entry{"ActiveHigh", "1"}));
    EXPECT_THAT(entries("StrobeOperation"), testing::ElementsAre(entry{"FixedDuration", "0"}, entry{"Exposure", "1"}));
    const pugi::xml_node invalidate = xml.select_node("//Command[@Name='LineStatusInvalidate']").node();
    EXPECT_STREQ(invalidate.child_value("CommandValue"), "1");
    EXPECT_STREQ(invalidate.child_value("pValue"), "LineStatusInvalidate_Register");
}

// Save stores On in UserSet0, the live value then goes to Off, and the load must bring On back.
// Without the change in between, a load that did nothing would pass as well.
TEST_F(DigitalIOFeatures, UserSetCommandsSaveAndLoadTheSelectedSet)
{
    auto& camera = features();
    ASSERT_EQ(camera.set("StrobeEnable", "On"), std::nullopt);
    ASSERT_EQ(camera.set("UserSetSelector", "UserSet0"), std::nullopt);
    ASSERT_EQ(camera.execute("UserSetSave"), std::nullopt);
    ASSERT_EQ(camera.set("StrobeEnable", "Off"), std::nullopt);
    ASSERT_EQ(camera.execute("UserSetLoad"), std::nullopt);
    EXPECT_EQ(camera.get("StrobeEnable"), "On");
    ASSERT_EQ(camera.set("UserSetDefault", "UserSet1"), std::nullopt);
    EXPECT_EQ(camera.get("UserSetDefault"), "UserSet1");
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(camera.document().c_str()));
    for (const char* command : {"UserSetLoad", "UserSetSave"}) {
        const std::string query = "//Command[@Name='" + std::string(command) + "']";
        // Both commands replace or capture device settings and carry the same lock as the
        // stream-relevant features.
        EXPECT_STREQ(xml.select_node(query.c_str()).node().child_value("pIsLocked"), "TLParamsLocked") << command;
    }
}

TEST_F(DigitalIOFeatures, RemoteDocumentValidatesAndAravisReadsEveryReadableFeature)
{
    const Testing::PortDocumentReport report =
        Testing::check_port_document({gentl.GCGetNumPortURLs, gentl.GCGetPortURL, gentl.GCReadPort, gentl.GCWritePort}, port);
    // Reports each failure separately, so one run shows them all.
    for (const auto& failure : report.failures)
        ADD_FAILURE() << failure;
    // The chunk nodes hold data only while a buffer is attached.
    EXPECT_THAT(report.event_fed, testing::IsSupersetOf({"ChunkImage", "ChunkTimestamp", "ChunkFrameID"}));
    // A lower bound, so that a check which read hardly anything cannot pass merely by finding no
    // failures.
    EXPECT_GE(report.features_read, 60);
}

} // namespace
