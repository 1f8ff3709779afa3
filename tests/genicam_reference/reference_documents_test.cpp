// The embedded documents: their table, their roots and Ports, and their validity against the GenApi schema.
#include <genicam_gen/reference_document.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace genicam_gen {
namespace {

// Expected properties of one document. The versions are text because they are compared with the
// attribute values as written, so "2" would not match "02".
struct shipped_document {
    reference_module module;
    std::string_view file_stem;
    std::string_view port;
    std::string_view major_version;
    std::string_view minor_version;
};

// One row per test instance. The stem serves both as the instance's name and as part of its
// temporary file name, so it must be unique and limited to letters, digits and underscores, as
// googletest requires of parameter names.
const shipped_document shipped_documents[] = {
    {reference_module::camera, "camera", "Device", "2", "6"},
    {reference_module::data_stream, "data_stream", "StreamPort", "1", "2"},
    {reference_module::device, "device", "DevicePort", "1", "2"},
    {reference_module::interface_module, "interface", "InterfacePort", "1", "2"},
    {reference_module::system, "system", "TLPort", "1", "2"},
};

class ShippedDocument : public testing::TestWithParam<shipped_document> {};

TEST_P(ShippedDocument, IsNulTerminatedTextWithItsRootAndOnePort) {
    const auto& text = reference_xml_document(GetParam().module);
    ASSERT_NE(text.text, nullptr);
    ASSERT_GT(text.length, 0u);
    // length does not count the terminator, so this reads the character just behind the text; the
    // array has to hold length + 1 characters.
    EXPECT_EQ(text.text[text.length], '\0');
    // With no NUL inside the text, code that reads it as a C string sees the same length as code
    // that uses the length field.
    EXPECT_EQ(std::string_view(text.text, text.length).find('\0'), std::string_view::npos);

    const auto document = load_reference_document(text);
    ASSERT_TRUE(document->root);
    EXPECT_STREQ(document->root.attribute("ModelName").value(), "SFNC_Camera");
    EXPECT_STREQ(document->root.attribute("VendorName").value(), "Generic");
    EXPECT_EQ(document->root.attribute("MajorVersion").value(), GetParam().major_version);
    EXPECT_EQ(document->root.attribute("MinorVersion").value(), GetParam().minor_version);
    EXPECT_STREQ(document->root.attribute("SubMinorVersion").value(), "0");

    const auto port = find_reference_node<Port>(*document, GetParam().port);
    ASSERT_TRUE(port.has_value());
    EXPECT_EQ(port->Name, GetParam().port);
    int ports = 0;
    // A path starting with // searches from the top of the document, so Ports inside nested Groups
    // are counted as well.
    for (const auto node : document->root.select_nodes("//*[local-name()='Port']")) {
        (void)node;
        ++ports;
    }
    EXPECT_EQ(ports, 1);
}

// Every node sits inside a Group, and the reader accepts every definition.
void expect_groups_of_readable_nodes(pugi::xml_node group, int depth) {
    for (const auto child : group.children()) {
        if (child.name() == std::string_view("Group")) {
            expect_groups_of_readable_nodes(child, depth + 1);
            continue;
        }
        // Depth is 0 for direct children of the root and grows by one per enclosing Group, so a
        // node needs at least one Group around it.
        EXPECT_GT(depth, 0) << child.attribute("Name").value() << " stands outside a Group";
        EXPECT_TRUE(parse_node(child).has_value()) << child.attribute("Name").value();
    }
}

TEST_P(ShippedDocument, EveryNodeSitsInsideAGroupAndReads) {
    const auto document = load_reference_document(reference_xml_document(GetParam().module));
    expect_groups_of_readable_nodes(document->root, 0);
}

TEST_P(ShippedDocument, ValidatesAgainstTheGenApiSchema) {
    const std::string xmllint = QRV_XMLLINT;
    // Here the macro stands in the test body itself, so its return ends the test.
    if (xmllint.empty()) GTEST_SKIP() << "no xmllint that this build's programs can start";
    // Tells a missing schema file apart from a document that does not validate, as both would
    // otherwise show up as a failing xmllint.
    ASSERT_TRUE(std::filesystem::exists(QRV_GENAPI_SCHEMA));

    const auto path = std::filesystem::temp_directory_path() /
                      ("qrv_reference_" + std::string(GetParam().file_stem) + "_" +
                       std::to_string(testing::UnitTest::GetInstance()->random_seed()) + ".xml");
    const auto& text = reference_xml_document(GetParam().module);
    // The unnamed stream closes the file at the end of the statement, so xmllint finds the
    // complete text.
    std::ofstream(path, std::ios::binary).write(text.text, static_cast<std::streamsize>(text.length));

    const auto command = xmllint + " --noout --schema \"" + QRV_GENAPI_SCHEMA + "\" \"" + path.string() + "\"";
    const int status = std::system(command.c_str());
    std::filesystem::remove(path);
    EXPECT_EQ(status, 0) << command;
}

INSTANTIATE_TEST_SUITE_P(Modules, ShippedDocument, testing::ValuesIn(shipped_documents),
                         [](const auto& info) { return std::string(info.param.file_stem); });

// The table has six entries: the five documents above and one for buffer with length 0. Loading
// that entry still returns an object, but one without a root, and lookups in it come back empty
// instead of failing.
TEST(ReferenceDocuments, BufferDocumentIsNotShippedAndMissesEverything) {
    EXPECT_EQ(reference_xml_documents.size(), 6u);
    const auto& buffer = reference_xml_document(reference_module::buffer);
    EXPECT_EQ(buffer.length, 0u);
    const auto document = load_reference_document(buffer);
    EXPECT_FALSE(document->root);
    EXPECT_FALSE(find_reference_node<Port>(*document, "BufferPort").has_value());
}

}  // namespace
}  // namespace genicam_gen
