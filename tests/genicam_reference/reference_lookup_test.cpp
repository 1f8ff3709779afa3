// Loading a document and finding elements in it: depth-first order through Groups, exact comparisons.
#include <genicam_gen/reference_document.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace genicam_gen {
namespace {

// Passes pointer and size, so the text need not be NUL-terminated and a default-constructed view,
// with a null pointer and size 0, can be loaded too.
std::unique_ptr<reference_document> load(std::string_view text) {
    return load_reference_document(text.data(), text.size());
}

// Two Gains: the one inside the nested Group comes first in document order.
constexpr std::string_view nested_document = R"(<?xml version="1.0"?>
<!-- a comment the parser drops -->
<RegisterDescription ModelName="M" VendorName="V">
  <Group Comment="outer">
    <Group Comment="inner">
      <Integer Name="Gain"><ToolTip>deep</ToolTip><Value>1</Value></Integer>
    </Group>
    <String Name="Width"><Value>w</Value></String>
  </Group>
  <Integer Name="Gain"><ToolTip>shallow</ToolTip><Value>2</Value></Integer>
  <Integer Name="Width"><Value>640</Value></Integer>
  <Integer><ToolTip>nameless</ToolTip><Value>3</Value></Integer>
  <Group Comment="categories">
    <Category Name="Padded"><pFeature> Width </pFeature></Category>
    <Category Name="First"><pFeature>Gain</pFeature><pFeature>Width</pFeature></Category>
  </Group>
  <Category Name="Second"><pFeature>Width</pFeature><pFeature>Height</pFeature></Category>
  <Category><pFeature>Orphan</pFeature></Category>
  <Enumeration Name="Mode"><EnumEntry Name="Hidden"><Value>0</Value></EnumEntry><Value>0</Value></Enumeration>
  <Float Name="Indexed"><pIndex>Gain</pIndex><Value>1.0</Value></Float>
  <Integer Name="IndexedInteger"><pIndex>Gain</pIndex><Value>1</Value></Integer>
</RegisterDescription>
)";

// Document order decides, not depth: the Gain with the tooltip "deep" lies two Groups down but
// starts before the top-level one marked "shallow", so it is the one returned.
TEST(ReferenceLookup, FindsTheFirstElementOfTheKindInDepthFirstOrder) {
    const auto document = load(nested_document);
    ASSERT_TRUE(document->root);

    const auto gain = find_reference_node<Integer>(*document, "Gain");
    ASSERT_TRUE(gain.has_value());
    EXPECT_EQ(gain->ToolTip, "deep");

    // A String of that Name stands earlier, but only an Integer satisfies the Integer lookup.
    const auto width = find_reference_node<Integer>(*document, "Width");
    ASSERT_TRUE(width.has_value());
    EXPECT_EQ(width->Value.value, 640);
    // Without a kind to match, the earlier String wins over the Integer with the value 640.
    EXPECT_STREQ(find_element_by_name(document->root, "Width").name(), "String");
    EXPECT_FALSE(find_reference_node<Float>(*document, "Width").has_value());
}

// A missing Name attribute reads as empty text, so the empty name matches the element that has
// none.
TEST(ReferenceLookup, EmptyNameFindsTheFirstElementWithoutOne) {
    const auto document = load(nested_document);
    const auto nameless = find_reference_node<Integer>(*document, "");
    ASSERT_TRUE(nameless.has_value());
    EXPECT_EQ(nameless->ToolTip, "nameless");
}

// The four variants differ from Gain by case, a trailing blank, a leading blank and a missing last
// letter, so folding, trimming and prefix matching would each be noticed.
TEST(ReferenceLookup, ComparisonsAreExact) {
    const auto document = load(nested_document);
    for (const auto* name : {"gain", "Gain ", " Gain", "Gai"}) {
        EXPECT_FALSE(find_reference_node<Integer>(*document, name).has_value()) << '"' << name << '"';
    }
    // Groups and entries are never compared with the sought name.
    EXPECT_FALSE(find_element_by_name(document->root, "Hidden"));
    // The Groups in the text have no Name, so they would match the empty name if they were
    // compared at all.
    EXPECT_FALSE(find_node_element(document->root, "Group", ""));
    EXPECT_FALSE(find_node_element(document->root, "EnumEntry", "Hidden"));
}

// Three categories mention Width. Padded stands first but holds it with blanks, so First is the
// answer, and Second, which also lists it, comes too late. Height is listed in Second alone.
TEST(ReferenceLookup, ParentCategoryIsTheFirstThatListsTheNameExactly) {
    const auto document = load(nested_document);
    EXPECT_EQ(find_reference_parent_category(*document, "Width"), "First");
    EXPECT_EQ(find_reference_parent_category(*document, "Height"), "Second");
    EXPECT_EQ(find_parent_category_element(document->root, "Width").attribute("Name").as_string(),
              std::string_view("First"));

    // A pFeature with blanks around the name does not list the bare name.
    EXPECT_EQ(find_reference_parent_category(*document, " Width "), "Padded");

    // A Category without a Name gives the empty text; no Category at all gives the null view.
    const auto orphan = find_reference_parent_category(*document, "Orphan");
    EXPECT_NE(orphan.data(), nullptr);
    EXPECT_TRUE(orphan.empty());
    const auto none = find_reference_parent_category(*document, "Nobody");
    EXPECT_EQ(none.data(), nullptr);
    EXPECT_EQ(none.size(), 0u);
}

// Both definitions contain a pIndex, which the reader refuses. The raw element search still finds
// the Float, which shows that the typed lookup misses it because of its content and not its name.
TEST(ReferenceLookup, RefusedDefinitionsAreNotFound) {
    const auto document = load(nested_document);
    EXPECT_TRUE(find_node_element(document->root, "Float", "Indexed"));
    EXPECT_FALSE(find_reference_node<Float>(*document, "Indexed").has_value());
    EXPECT_FALSE(find_reference_node<Integer>(*document, "IndexedInteger").has_value());
}

// The texts stand for a wrong root element, a right root that is not closed, plain text and no
// text. In the second the Gain is there to be seen, yet a document that fails to parse must not
// offer a root.
TEST(ReferenceLookup, TextWithoutItsRootMissesEverything) {
    for (const std::string_view text : {std::string_view(R"(<Other><Integer Name="Gain"/></Other>)"),
                                        std::string_view("<RegisterDescription><Integer Name=\"Gain\">"),
                                        std::string_view("not xml at all"), std::string_view()}) {
        const auto document = load(text);
        EXPECT_FALSE(document->root) << text;
        EXPECT_FALSE(find_reference_node<Integer>(*document, "Gain").has_value()) << text;
        EXPECT_EQ(find_reference_parent_category(*document, "Gain").data(), nullptr) << text;
    }
}

TEST(ReferenceLookup, ElementByNameStartsBelowTheRootOfAParsedDocument) {
    const auto document = load(nested_document);
    EXPECT_EQ(find_element_by_name(document->tree, "Mode"), find_element_by_name(document->root, "Mode"));
    // Needed beside the comparison above, because two empty handles would also be equal.
    EXPECT_TRUE(find_element_by_name(document->tree, "Mode"));

    // Kept as the first child, the declaration hides the root from the search.
    pugi::xml_document with_declaration;
    // parse_default drops the XML declaration; adding parse_declaration keeps it as a node in
    // front of the root element.
    with_declaration.load_string(nested_document.data(), pugi::parse_default | pugi::parse_declaration);
    EXPECT_FALSE(find_element_by_name(with_declaration, "Mode"));
}

TEST(ReferenceLookup, LoadingCopiesTheText) {
    std::string text(nested_document);
    const auto document = load(text);
    // Overwrites the characters while keeping the size, so a tree that still pointed into this
    // buffer would no longer find Gain.
    text.assign(text.size(), 'x');
    EXPECT_TRUE(find_reference_node<Integer>(*document, "Gain").has_value());
}

}  // namespace
}  // namespace genicam_gen
