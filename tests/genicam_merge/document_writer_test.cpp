/*
 * Checks how a node list is written into a GenApi document that already has content. Each case
 * fills a list, writes it into the same existing body and compares the printed result with an
 * expected body that has been parsed and printed the same way. Nodes are matched by name: a match
 * is rewritten where it stands, and a new name is appended at the root. The last tests cover a
 * declaration as the first document node and a node that has lost its kind.
 */
#include <genicam_gen/document_writer.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include <genicam_gen/xml_writer.h>

#include "genapi_text.h"

namespace {

using namespace genicam_gen;
using genicam_merge_test::genapi_document;
using genicam_merge_test::reprinted;

// Width and Gain inside a Group, an Enumeration with the entry Mono8, and a Category at the root.
constexpr const char* existing_body =
    "<Group Comment=\"Image\">"
    "<Integer Name=\"Width\"><ToolTip>Image width</ToolTip><Value>1</Value></Integer>"
    "<Integer Name=\"Gain\"><Value>2</Value></Integer>"
    "</Group>"
    "<Enumeration Name=\"PixelFormat\"><EnumEntry Name=\"Mono8\"><Value>1</Value></EnumEntry><Value>1</Value>"
    "</Enumeration>"
    "<Category Name=\"Root\"><pFeature>Width</pFeature></Category>";

// Parses, writes and prints in one step. The parse options are a parameter because they decide
// whether a declaration becomes a node of the document.
std::string written(const node_list& list, const std::string& document_text,
                    unsigned parse_options = pugi::parse_default) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(document_text.c_str(), parse_options));
    write_or_merge_nodes(list, document);
    return serialize_to_string(document);
}

// The list is filled by a function, so each test builds its own list when it runs.
struct write_case {
    const char* title;
    std::function<void(node_list&)> fill;
    std::string expected_body;
};

void PrintTo(const write_case& c, std::ostream* out) {
    *out << c.title;
}

class WriteIntoDocument : public testing::TestWithParam<write_case> {};

TEST_P(WriteIntoDocument, GivesTheExpectedDocument) {
    node_list list;
    GetParam().fill(list);
    // Both sides go through the same printer, so indentation and line breaks cannot cause a
    // difference.
    EXPECT_EQ(written(list, genapi_document(existing_body)), reprinted(genapi_document(GetParam().expected_body)));
}

// A rewritten element keeps nothing of the old one: Width loses its ToolTip, since the new record
// has none. It stays inside its Group, and a record of another kind also changes the tag. The name
// of an EnumEntry is no match, so an Integer called Mono8 is appended and the entry stays.
const write_case write_cases[] = {
    {"ReplacesInItsGroupWithOnlyTheRecordsFields",
     [](node_list& list) { list.append(Integer("Width", 5)); },
     "<Group Comment=\"Image\">"
     "<Integer Name=\"Width\"><Value>5</Value></Integer>"
     "<Integer Name=\"Gain\"><Value>2</Value></Integer>"
     "</Group>"
     "<Enumeration Name=\"PixelFormat\"><EnumEntry Name=\"Mono8\"><Value>1</Value></EnumEntry><Value>1</Value>"
     "</Enumeration>"
     "<Category Name=\"Root\"><pFeature>Width</pFeature></Category>"},
    {"TurnsAnElementOfAnotherKindIntoTheNodesKindInPlace",
     [](node_list& list) { list.append(Float("Gain", 2.5)); },
     "<Group Comment=\"Image\">"
     "<Integer Name=\"Width\"><ToolTip>Image width</ToolTip><Value>1</Value></Integer>"
     "<Float Name=\"Gain\"><Value>2.5</Value></Float>"
     "</Group>"
     "<Enumeration Name=\"PixelFormat\"><EnumEntry Name=\"Mono8\"><Value>1</Value></EnumEntry><Value>1</Value>"
     "</Enumeration>"
     "<Category Name=\"Root\"><pFeature>Width</pFeature></Category>"},
    {"AppendsANameOnlyAnEnumEntryCarriesAndKeepsTheEntry",
     [](node_list& list) { list.append(Integer("Mono8")); },
     std::string(existing_body) + "<Integer Name=\"Mono8\" />"},
    {"AppendsAMissingNodeAtTheRootOutsideEveryGroup",
     [](node_list& list) {
         // Appended nodes keep the order of the list, so the Category comes after the Boolean
         // here.
         list.append(Boolean("Enable", true));
         list.append(Category("Extra"));
     },
     std::string(existing_body) + "<Boolean Name=\"Enable\"><Value>1</Value></Boolean><Category Name=\"Extra\" />"},
    {"ALaterNodeOfTheSameNameRewritesWhatTheEarlierOneWrote",
     [](node_list& list) {
         // The first Offset is appended at the root. The second one must find it there and turn it
         // into a Float, so the document ends up with one Offset of 0.5, not two.
         list.append(Integer("Offset", 1));
         list.append(Integer("Width", 7));
         list.append(Float("Offset", 0.5));
     },
     "<Group Comment=\"Image\">"
     "<Integer Name=\"Width\"><Value>7</Value></Integer>"
     "<Integer Name=\"Gain\"><Value>2</Value></Integer>"
     "</Group>"
     "<Enumeration Name=\"PixelFormat\"><EnumEntry Name=\"Mono8\"><Value>1</Value></EnumEntry><Value>1</Value>"
     "</Enumeration>"
     "<Category Name=\"Root\"><pFeature>Width</pFeature></Category>"
     "<Float Name=\"Offset\"><Value>0.5</Value></Float>"},
    {"AnEmptyListLeavesTheDocumentUnchanged", [](node_list&) {}, existing_body},
};

INSTANTIATE_TEST_SUITE_P(Cases, WriteIntoDocument, testing::ValuesIn(write_cases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(WriteOrMergeNodes, ADeclarationInFirstPlaceTakesNoNodes) {
    node_list list;
    list.append(Integer("Width", 5));
    list.append(Integer("Height", 5));
    const auto text = genapi_document(existing_body);
    // With this option the declaration is the first child of the document, ahead of
    // RegisterDescription, and the list is then not written at all.
    const auto parse_with_declaration = pugi::parse_default | pugi::parse_declaration;
    pugi::xml_document unchanged;
    // Parsed with the same options, so the declaration is printed on both sides of the comparison.
    unchanged.load_string(text.c_str(), parse_with_declaration);
    EXPECT_EQ(written(list, text, parse_with_declaration), serialize_to_string(unchanged));
}

// Converts to a Name by throwing, which leaves the variant being built without a kind.
struct throwing_name {
    operator std::string() const { throw std::runtime_error("no name"); }
};

TEST(WriteOrMergeNodes, ANodeWithoutKindThrowsAfterTheNodesBeforeItAreWritten) {
    node_list list;
    list.append(Integer("Height", 3));
    list.append(Integer("Broken"));
    list.append(Integer("Depth", 4));
    auto entry = std::next(list.begin());
    // emplace destroys the old Integer before it builds the new one. The name conversion throws in
    // between, which leaves the variant without a value.
    EXPECT_THROW(entry->emplace<Integer>(throwing_name{}), std::runtime_error);
    ASSERT_TRUE(entry->valueless_by_exception());

    pugi::xml_document document;
    const auto text = genapi_document(existing_body);
    document.load_string(text.c_str());
    // Writing goes node by node without a rollback: Height is already in the document when Broken
    // throws, and Depth is never reached.
    EXPECT_THROW(write_or_merge_nodes(list, document), std::bad_variant_access);
    EXPECT_EQ(serialize_to_string(document),
              reprinted(genapi_document(std::string(existing_body) + "<Integer Name=\"Height\"><Value>3</Value></Integer>")));
}

}  // namespace
