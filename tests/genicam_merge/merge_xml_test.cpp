/*
 * Checks the merging of one GenApi document into another. Each case wraps a base body and an extra
 * body in full documents, merges their texts and compares the result with the expected body after
 * reprinting it. Nodes meet by name: categories unite their features, other nodes are settled by
 * MergePriority, and names the base lacks are appended. The remaining tests cover the header,
 * stray text, input that cannot be merged, for which the text function returns empty text, and
 * reading the features of a category.
 */
#include <genicam_gen/merge_xml.h>

#include <string>

#include <gtest/gtest.h>

#include <genicam_gen/xml_writer.h>

#include "genapi_text.h"

namespace {

using namespace genicam_gen;
using genicam_merge_test::genapi_document;
using genicam_merge_test::reprinted;

// The bodies are only the content of RegisterDescription; the test adds the root and its header.
struct merge_case {
    const char* title;
    std::string base_body;
    std::string extra_body;
    std::string expected_body;
};

void PrintTo(const merge_case& c, std::ostream* out) {
    *out << c.title;
}

class MergeDocuments : public testing::TestWithParam<merge_case> {};

TEST_P(MergeDocuments, GivesTheExpectedDocument) {
    const auto& c = GetParam();
    // The two headers carry different model names, Base and Extra, so a header taken from the
    // wrong side fails every case.
    const auto merged = merge_xml_strings(genapi_document(c.base_body), genapi_document(c.extra_body, "Extra"));
    EXPECT_EQ(merged, reprinted(genapi_document(c.expected_body))) << merged;
}

// An incoming node replaces the target only with a strictly higher priority, and no priority ranks
// between -1 and +1. Features are compared with those the target had before this category was
// merged, so an X that comes twice in one category is added twice. An incoming Category only ever
// adds features, even to an Integer of that name. Missing categories are appended before other
// missing nodes, and incoming groups are dropped. A later incoming node meets the copy of an
// earlier one: Height arrives as 2 and is replaced by 3 with priority +1.
const merge_case merge_cases[] = {
    {"CategoryFeaturesUniteInTheTargetsOrder",
     "<Category Name=\"Root\"><pFeature>A</pFeature><pFeature>B</pFeature></Category>",
     "<Category Name=\"Root\"><pFeature>B</pFeature><pFeature>C</pFeature><pFeature>A</pFeature>"
     "<pFeature>D</pFeature></Category>",
     "<Category Name=\"Root\"><pFeature>A</pFeature><pFeature>B</pFeature><pFeature>C</pFeature>"
     "<pFeature>D</pFeature></Category>"},
    {"CategoryKeepsItsOwnPartsAndTakesOnlyFeatures",
     "<Category Name=\"Root\" NameSpace=\"Standard\"><ToolTip>Mine</ToolTip><pFeature>A</pFeature></Category>",
     "<Category Name=\"Root\" NameSpace=\"Custom\"><ToolTip>Theirs</ToolTip><pFeature>X</pFeature>"
     "<pFeature>X</pFeature></Category>",
     "<Category Name=\"Root\" NameSpace=\"Standard\"><ToolTip>Mine</ToolTip><pFeature>A</pFeature>"
     "<pFeature>X</pFeature><pFeature>X</pFeature></Category>"},
    {"HigherPriorityReplacesInTheTargetsPlace",
     "<Group Comment=\"G\"><Integer Name=\"Width\"><Value>1</Value></Integer>"
     "<Integer Name=\"Height\"><Value>2</Value></Integer></Group>",
     "<Integer Name=\"Width\" MergePriority=\"+1\"><Value>9</Value></Integer>",
     "<Group Comment=\"G\"><Integer Name=\"Width\" MergePriority=\"+1\"><Value>9</Value></Integer>"
     "<Integer Name=\"Height\"><Value>2</Value></Integer></Group>"},
    {"NoPriorityOnEitherSideKeepsTheTarget",
     "<Integer Name=\"Width\"><Value>1</Value></Integer>",
     "<Integer Name=\"Width\"><Value>9</Value></Integer>",
     "<Integer Name=\"Width\"><Value>1</Value></Integer>"},
    {"EqualPrioritiesKeepTheTarget",
     "<Integer Name=\"Width\" MergePriority=\"+1\"><Value>1</Value></Integer>",
     "<Float Name=\"Width\" MergePriority=\"+1\"><Value>9</Value></Float>",
     "<Integer Name=\"Width\" MergePriority=\"+1\"><Value>1</Value></Integer>"},
    {"NoPriorityReplacesMinusOne",
     "<Integer Name=\"Width\" MergePriority=\"-1\"><Value>1</Value></Integer>",
     "<Float Name=\"Width\"><Value>9</Value></Float>",
     "<Float Name=\"Width\"><Value>9</Value></Float>"},
    {"MinusOneReplacesNothing",
     "<Integer Name=\"Width\" MergePriority=\"0\"><Value>1</Value></Integer>",
     "<Integer Name=\"Width\" MergePriority=\"-1\"><Value>9</Value></Integer>",
     "<Integer Name=\"Width\" MergePriority=\"0\"><Value>1</Value></Integer>"},
    {"MissingNodesAreAppendedAtTheRootOutsideGroupsCategoriesFirst",
     "<Group Comment=\"G\"><Integer Name=\"Width\"><Value>1</Value></Integer></Group>",
     "<Group Comment=\"Outer\"><Group Comment=\"Inner\"><Integer Name=\"Height\"><Value>2</Value></Integer>"
     "</Group></Group><Category Name=\"Extra\"><pFeature>Height</pFeature></Category>",
     "<Group Comment=\"G\"><Integer Name=\"Width\"><Value>1</Value></Integer></Group>"
     "<Category Name=\"Extra\"><pFeature>Height</pFeature></Category>"
     "<Integer Name=\"Height\"><Value>2</Value></Integer>"},
    {"ASecondIncomingNodeMeetsTheFirstsCopy",
     "<Category Name=\"Root\" />",
     "<Integer Name=\"Height\"><Value>2</Value></Integer>"
     "<Integer Name=\"Height\" MergePriority=\"+1\"><Value>3</Value></Integer>"
     "<Category Name=\"Extra\"><pFeature>A</pFeature></Category>"
     "<Category Name=\"Extra\"><pFeature>B</pFeature><pFeature>A</pFeature></Category>",
     "<Category Name=\"Root\" /><Category Name=\"Extra\"><pFeature>A</pFeature><pFeature>B</pFeature></Category>"
     "<Integer Name=\"Height\" MergePriority=\"+1\"><Value>3</Value></Integer>"},
    {"AnIncomingCategoryAddsFeaturesToATargetOfAnotherKind",
     "<Integer Name=\"Root\"><Value>1</Value></Integer>",
     "<Category Name=\"Root\"><pFeature>A</pFeature></Category>",
     "<Integer Name=\"Root\"><Value>1</Value><pFeature>A</pFeature></Integer>"},
    {"EnumEntriesAreNotMergeTargets",
     "<Enumeration Name=\"Mode\"><EnumEntry Name=\"On\"><Value>1</Value></EnumEntry><Value>1</Value></Enumeration>",
     "<Integer Name=\"On\" MergePriority=\"+1\"><Value>1</Value></Integer>",
     "<Enumeration Name=\"Mode\"><EnumEntry Name=\"On\"><Value>1</Value></EnumEntry><Value>1</Value></Enumeration>"
     "<Integer Name=\"On\" MergePriority=\"+1\"><Value>1</Value></Integer>"},
};

// The titles become test names as they are, so they must be unique and hold no spaces or signs.
INSTANTIATE_TEST_SUITE_P(Cases, MergeDocuments, testing::ValuesIn(merge_cases),
                         [](const auto& info) { return std::string(info.param.title); });

// The input declarations and comments are not kept; the printer puts its bare declaration first.
TEST(MergeXmlStrings, KeepsTheBaseHeaderAndDropsDeclarationsAndComments) {
    // Cuts off the 22 characters of the declaration and its line break, because a longer
    // declaration and a comment are put in front instead.
    const auto base = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- base -->\n" +
                      genapi_document("<!-- inside --><Integer Name=\"Width\" />").substr(22);
    const auto merged = merge_xml_strings(base, genapi_document("<Integer Name=\"Height\" />", "Extra"));
    // The search from position 0 matches only at the start, so it checks the bare declaration and
    // the model name of the base together.
    EXPECT_EQ(merged.rfind("<?xml version=\"1.0\"?>\n<RegisterDescription ModelName=\"Base\"", 0), 0u) << merged;
    EXPECT_EQ(merged.find("<!--"), std::string::npos);
    EXPECT_EQ(merged, reprinted(genapi_document("<Integer Name=\"Width\" /><Integer Name=\"Height\" />")));
}

// The word stands directly under the incoming root, where the merge takes over elements only.
TEST(MergeXmlStrings, StrayTextBetweenIncomingNodesIsNotCopied) {
    const auto merged = merge_xml_strings(genapi_document("<Integer Name=\"Width\" />"),
                                          genapi_document("stray<Integer Name=\"Height\" />"));
    EXPECT_EQ(merged, reprinted(genapi_document("<Integer Name=\"Width\" /><Integer Name=\"Height\" />")));
}

struct failing_case {
    const char* title;
    std::string base;
    std::string extra;
};

void PrintTo(const failing_case& c, std::ostream* out) {
    *out << c.title;
}

class MergeFailure : public testing::TestWithParam<failing_case> {};

// Failure is reported as empty text, not by an exception, and it does not matter which of the two
// documents is at fault.
TEST_P(MergeFailure, GivesTheEmptyText) {
    EXPECT_EQ(merge_xml_strings(GetParam().base, GetParam().extra), "");
}

// Must stay above failing_cases, which copies it: variables with dynamic initialisation in one
// source file are set up in the order of their definition.
const std::string valid = genapi_document("<Integer Name=\"Width\" />");

// Covers text that does not parse, text without an element, and well-formed XML whose root is not
// RegisterDescription. Each fault is paired with a valid partner, so only one side can cause the
// failure.
const failing_case failing_cases[] = {
    {"EmptyExtra", valid, ""},
    {"EmptyBase", "", valid},
    {"ExtraWithoutElement", valid, "<?xml version=\"1.0\"?><!-- nothing -->"},
    {"UnclosedBase", "<RegisterDescription><Integer Name=\"Width\">", valid},
    {"ExtraNotXml", valid, "Width=5"},
    {"BaseWithoutRegisterDescription", "<Description><Integer Name=\"Width\" /></Description>", valid},
    {"ExtraWithoutRegisterDescription", valid, "<Group><Integer Name=\"Width\" /></Group>"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MergeFailure, testing::ValuesIn(failing_cases),
                         [](const auto& info) { return std::string(info.param.title); });

// A default string_view has a null data pointer, unlike the empty strings above, so it is tried on
// either side.
TEST(MergeXmlStrings, AViewWithoutDataIsAnEmptyText) {
    EXPECT_EQ(merge_xml_strings(std::string_view{}, valid), "");
    EXPECT_EQ(merge_xml_strings(valid, std::string_view{}), "");
}

TEST(MergeRegisterDescriptions, RefusesWithoutChangingTheTarget) {
    pugi::xml_document target;
    target.load_string(valid.c_str());
    pugi::xml_document incoming;
    incoming.load_string("<Group><Integer Name=\"Height\" /></Group>");
    // Taken before the call, so that even a partial change to the target shows. The incoming root
    // is a Group, which is refused with false.
    const auto before = serialize_to_string(target);
    EXPECT_FALSE(merge_register_descriptions(target, incoming));
    EXPECT_EQ(serialize_to_string(target), before);
}

// Children of other kinds are skipped. An empty pFeature still counts and gives an empty string,
// and the spaces around B are kept, so the result has one text for each pFeature, in document
// order.
TEST(CategoryFeatureTexts, ReadsTheFirstChildOfEachPFeatureAsIs) {
    pugi::xml_document document;
    document.load_string("<Category Name=\"Root\"><pFeature>A</pFeature><ToolTip>T</ToolTip><pFeature /><pFeature> B "
                         "</pFeature></Category>");
    EXPECT_EQ(category_feature_texts(document.first_child()), (std::vector<std::string>{"A", "", " B "}));
}

}  // namespace
