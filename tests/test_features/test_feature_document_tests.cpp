/*
 * Checks the GenApi XML that the remote device publishes, with and without test mode. Some tests
 * parse the text with pugixml and look nodes up by name, comparing them with test_registers and
 * with tables of expected children. Others hand the port to check_port_document and sort the
 * failures it reports into expected and unexpected ones. The lookups return empty results for
 * missing names, so the tests assert that a node exists before they use it.
 */
#include "TestDeviceFixture.h"
#include "TestRegisters.h"

#include "PortDocumentCheck.h"

#include <gmock/gmock.h>
#include <pugixml.hpp>

#include <map>
#include <string>
#include <vector>

using namespace GenTL;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Searches at any depth and gives an empty list for an unknown category. The name is pasted
// between single quotes, so it must not contain one.
std::vector<std::string> category_features(const pugi::xml_document& xml, const std::string& category)
{
    std::vector<std::string> names;
    const std::string query = "//Category[@Name='" + category + "']/pFeature";
    for (const auto& node : xml.select_nodes(query.c_str()))
        names.emplace_back(node.node().text().get());
    return names;
}

// Looks only at direct children of RegisterDescription, whatever their element type. A missing
// name gives a null node, which tests as false.
pugi::xml_node node_named(const pugi::xml_document& xml, std::string_view name)
{
    const std::string query = "/RegisterDescription/*[@Name='" + std::string(name) + "']";
    return xml.select_node(query.c_str()).node();
}

using TestDocument = TestDevice;

TEST_F(TestDocument, EndsRootWithTestCategoryListingItsSixteenFeatures)
{
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(features().document().c_str()));
    const auto root = category_features(xml, "Root");
    // back() on an empty vector is undefined, so this has to stop the test.
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(root.back(), "TestCategory");
    EXPECT_THAT(category_features(xml, "TestCategory"),
                ElementsAre("IntegerPrimes", "FloatPrimes", "Integer64", "TestReadsFail", "IntReadCanFail",
                            "FloatReadCanFail", "BoolReadCanFail", "EnumReadCanFail", "StringReadCanFail",
                            "IntWriteWillFail", "FloatWriteWillFail", "BoolWriteWillFail", "PollInterval100",
                            "PollInterval1000", "AsyncCommand", "Register9"));
}

TEST_F(TestDocument, PlacesTheTestRegistersAfterAllOthersInDeclarationOrder)
{
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(features().document().c_str()));
    for (std::size_t i = 0; i < test_registers.size(); ++i) {
        const pugi::xml_node reg = node_named(xml, test_registers[i].name);
        ASSERT_TRUE(reg) << test_registers[i].name;
        // The address and length in the document must agree with test_registers, because the other
        // tests find their registers by that table and not by the XML.
        EXPECT_EQ(reg.child("Address").text().as_ullong(), test_register_address(i)) << test_registers[i].name;
        EXPECT_EQ(reg.child("Length").text().as_uint(), test_registers[i].length) << test_registers[i].name;
    }
    // Nothing of the remote device lies beyond them.
    uint64_t highest = 0;
    // Only registers behind the port named Device count; those of other ports have addresses of
    // their own. Start addresses are compared, so the highest must be that of the last row,
    // Register9, 296 bytes after the first test register.
    for (const auto& address : xml.select_nodes("/RegisterDescription/*[pPort='Device']/Address"))
        highest = std::max<uint64_t>(highest, address.node().text().as_ullong());
    EXPECT_EQ(highest, test_register_address(test_registers.size() - 1));
}

// An expected child of a node: the node's name, the child's element and the text in it.
struct node_shape {
    std::string name;
    std::string element;
    std::string text;
};

TEST_F(TestDocument, WritesTheDeclaredShapes)
{
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(features().document().c_str()));
    const std::vector<node_shape> shapes{
        {"IntegerValue14Min10Max20Inc2", "Inc", "2"},
        {"IntegerLockedByBoolA", "pIsLocked", "BoolA"},
        {"IntegerAvailableByBoolA", "pIsAvailable", "BoolA"},
        {"FloatNotImplemented", "pIsImplemented", "False"},
        {"FloatDisplayNotationScientific", "DisplayNotation", "Scientific"},
        {"FloatUnitSeconds", "Unit", "Seconds"},
        {"FloatAllAccessDenied", "pMax", "FloatReadAccessDenied"},
        {"IntegerVisibilityInvisible", "Visibility", "Invisible"},
        {"IntegerRepresentationIPV4Address", "Representation", "IPV4Address"},
        {"Integer64", "Min", "-9223372036854775808"},
        {"FloatPrimes", "pValue", "IntegerPrimes"},
        {"IntReadCanFail", "pInvalidator", "TestReadsFail"},
        {"PollInterval100Register", "PollingTime", "100"},
        {"PollInterval1000Register", "PollingTime", "1000"},
        {"BoolReadAccessDenied", "pValue", "BoolReadAccessDeniedRegisger"},
        {"BoolDefaultTrue", "Value", "0"},
        {"AsyncCommand", "EventID", "C555"},
        {"AsyncCommand", "CommandValue", "1"},
        {"Counter", "AccessMode", "RO"},
        {"StringMaximumSize128", "AccessMode", "RW"},
        {"StringReadAccessDenied", "AccessMode", "RO"},
        {"Register9", "AccessMode", "RW"},
    };
    for (const auto& shape : shapes) {
        const pugi::xml_node node = node_named(xml, shape.name);
        ASSERT_TRUE(node) << shape.name;
        // child() takes the first child of that name. If there is none the text is empty, which
        // fails the comparison without a crash.
        EXPECT_EQ(std::string(node.child(shape.element.c_str()).text().get()), shape.text) << shape.name;
    }
    // Counter names two invalidators, while the table above can check just the first child of a
    // kind, so they are collected here.
    const auto counter = node_named(xml, "Counter");
    std::vector<std::string> invalidators;
    for (const auto& child : counter.children("pInvalidator"))
        invalidators.emplace_back(child.text().get());
    EXPECT_THAT(invalidators, ElementsAre("IncrementCounter", "IncrementPseudoCommand"));
    const auto alphabet = xml.select_nodes("//Enumeration[@Name='EnumAlphabet']/EnumEntry");
    ASSERT_EQ(alphabet.size(), 26u);
    // The size check above makes end() - 1 valid. Counted from 0, the last of 26 entries has the
    // value 25.
    const pugi::xml_node z = (alphabet.end() - 1)->node();
    EXPECT_STREQ(z.attribute("Name").value(), "NodeZ");
    EXPECT_STREQ(z.child("DisplayName").text().get(), "Z");
    EXPECT_STREQ(z.child("ToolTip").text().get(), "ToolTipZ");
    EXPECT_STREQ(z.child("Description").text().get(), "DescriptionZ");
    EXPECT_STREQ(z.child("Value").text().get(), "25");
}

// Aravis reads every readable feature; exactly the features that always fail, and those that fail while
// TestReadsFail is set, fail, with -1005.
TEST_F(TestDocument, ValidatesAndAravisReadsEveryReadableFeature)
{
    const Testing::PortDocumentReport report = Testing::check_port_document(port_functions(), port);
    // Keyed by feature, so a feature that is reported more than once counts once, with its last
    // text.
    std::map<std::string, std::string> failed;
    for (const auto& failure : report.failures) {
        // "Aravis: <feature> (<how>): <reason>"; anything else is a failure of its own.
        const std::string prefix = "Aravis: ";
        const bool feature_read = failure.rfind(prefix, 0) == 0;
        // The name runs from the end of the prefix to the next space: in "Aravis: IntReadCanFail
        // (" it starts at 8, the space is at 22, and 14 characters are taken. A failure without
        // the prefix keeps its whole text as its name, which then matches nothing in the expected
        // list.
        const std::string name =
            feature_read ? failure.substr(prefix.size(), failure.find(' ', prefix.size()) - prefix.size()) : failure;
        // Chunk nodes read a buffer's chunk data, which no port read supplies.
        if (!name.starts_with("Chunk"))
            failed[name] = failure;
    }
    std::vector<std::string> names;
    for (const auto& [name, text] : failed) {
        names.push_back(name);
        EXPECT_THAT(text, HasSubstr("-1005")) << text;
    }
    // Features appear beside the registers behind them, as both are read. FloatAllAccessDenied is
    // here too: its pMax refers to FloatReadAccessDenied, which cannot be read.
    EXPECT_THAT(names, testing::UnorderedElementsAre(
                           "IntegerReadAccessDenied", "FloatReadAccessDenied", "FloatAllAccessDenied",
                           "IntegerAllAccessDenied", "IntReadCanFail", "IntReadCanFailRegister", "FloatReadCanFail",
                           "FloatReadCanFailRegister", "BoolReadCanFail", "BoolReadCanFailRegister",
                           "EnumReadCanFail", "EnumReadCanFailRegister", "StringReadCanFail",
                           "StringReadCanFailRegister", "BoolReadAccessDenied", "BoolReadAccessDeniedRegisger",
                           "StringReadAccessDenied", "EnumReadAccessDenied", "EnumReadAccessDeniedRegister"));
    // A lower bound, so that a run which read hardly anything cannot pass.
    EXPECT_GE(report.features_read, 120);
}

using OrdinaryDocument = OrdinaryDevice;

TEST_F(OrdinaryDocument, HasTheTestEventButNoTestFeatures)
{
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(features().document().c_str()));
    EXPECT_TRUE(node_named(xml, "TestEventGenerate"));
    EXPECT_TRUE(node_named(xml, "EventTestPort"));
    // A sample of the test nodes, with a category, features and a register among them; none may be
    // present without test mode.
    for (const char* name : {"TestCategory", "AsyncCommand", "Register9", "BoolA", "IntegerPrimes"})
        EXPECT_FALSE(node_named(xml, name)) << name;
    const Testing::PortDocumentReport report = Testing::check_port_document(port_functions(), port);
    for (const auto& failure : report.failures)
        if (failure.find("Aravis: Chunk") != 0)
            ADD_FAILURE() << failure;
}

} // namespace
