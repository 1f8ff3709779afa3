/*
 * Checks the node list's container behaviour, its lookup by name and the pruning of links that
 * name no node. Each test builds its own small list and keeps references to appended nodes,
 * through which it sees what pruning changed. Pruning is expected to touch pFeature and pSelected,
 * and to leave the other links tested here as they were.
 */
#include <genicam_gen/node_list.h>

#include <gtest/gtest.h>

namespace {

using namespace genicam_gen;
using links = std::vector<link_elem>;

TEST(NodeList, AppendKeepsOrderAndReferences) {
    auto list = make_node_list();
    auto& first = list->append(Integer("A"));
    for (int i = 0; i < 100; ++i) list->append(Float(std::string("F").append(std::to_string(i))));
    // Written through a reference taken before 100 further appends; a container that moved its
    // elements as it grew would break this.
    first.Unit = "px";

    EXPECT_EQ(list->size(), 101u);
    EXPECT_EQ(std::get<Integer>(*list->begin()).Unit, "px");
    EXPECT_EQ(std::get<Float>(*std::next(list->begin())).Name, "F0");
}

TEST(NodeList, FindByNameMatchesKindAndFirstName) {
    auto list = make_node_list();
    list->append(Float("Width"));
    auto& width = list->append(Integer("Width"));
    list->append(Integer("Width"));

    // The Float of the same name comes first but is skipped because the kind differs, and the
    // earlier of the two Integers wins. The lookup without a kind, below, returns that Float
    // instead.
    EXPECT_EQ(find_node_by_name<Integer>(*list, "Width"), &width);
    EXPECT_EQ(find_node_by_name<Integer>(*list, "width"), nullptr);
    EXPECT_EQ(find_node_by_name<Category>(*list, "Width"), nullptr);
    EXPECT_EQ(find_node_by_name(*list, "Width"), &std::get<Float>(*list->begin()));
    EXPECT_EQ(find_node_by_name(*list, "Height"), nullptr);

    const node_list& read_only = *list;
    EXPECT_EQ(find_node_by_name<Integer>(read_only, "Width"), &width);
    EXPECT_EQ(find_node_by_name<Boolean>(read_only, "Width"), nullptr);
}

TEST(NodeList, PruningKeepsOnlyNamesOfNodes) {
    auto list = make_node_list();
    list->append(Integer("A"));
    list->append(Integer("B"));
    auto& category = list->append(Category("Root"));
    // Covers an unknown name, a repeated one and an empty one. The unknown and empty names go,
    // while both copies of "A" stay in their places.
    category.pFeature = {"A", "X", "B", "A", ""};

    prune_dangling_links(*list);
    EXPECT_EQ(category.pFeature, (links{"A", "B", "A"}));
    EXPECT_FALSE(has_dangling_links(*list));
}

TEST(NodeList, PruningEmptiesSelectorsButKeepsTheirNodes) {
    auto list = make_node_list();
    auto& selector = list->append(Integer("Selector"));
    selector.pSelected = {"Missing1", "Missing2"};
    auto& enumeration = list->append(Enumeration("Mode"));
    // An enumeration entry is not a node of the list, so links to "EntryOnly" count as dangling
    // although the entry exists.
    add_enum_entry(enumeration, "EntryOnly", "EntryOnly", 0);
    enumeration.pSelected = {"EntryOnly", "Selector"};
    auto& category = list->append(Category("Root"));
    category.pFeature = {"EntryOnly"};
    auto& bit = list->append(MaskedIntReg("Bit"));
    bit.pSelected = {"Root", "Nope"};

    EXPECT_TRUE(has_dangling_links(*list));
    prune_dangling_links(*list);

    EXPECT_TRUE(selector.pSelected.empty());
    EXPECT_EQ(enumeration.pSelected, links{"Selector"});
    EXPECT_TRUE(category.pFeature.empty());
    EXPECT_EQ(bit.pSelected, links{"Root"});
    // Nodes whose link lists became empty are kept: the selector, the enumeration, the category
    // and the masked register are all still there.
    EXPECT_EQ(list->size(), 4u);
}

// Value links, invalidators, ports and addresses keep their unresolved names, so a caller cannot
// take a pruned list to be free of broken links.
TEST(NodeList, PruningLeavesOtherLinksDangling) {
    auto list = make_node_list();
    auto& gain = list->append(Float("Gain"));
    gain.Value.set_link("GainReg");
    gain.pInvalidator = {"Nothing"};
    auto& reg = list->append(IntReg("Reg"));
    reg.pPort = "NoPort";
    reg.pAddress = {"NoBase"};

    prune_dangling_links(*list);
    EXPECT_EQ(gain.Value.link, "GainReg");
    EXPECT_EQ(gain.pInvalidator, links{"Nothing"});
    EXPECT_EQ(reg.pPort, "NoPort");
    EXPECT_EQ(reg.pAddress, links{"NoBase"});
}

TEST(NodeList, PruningAnEmptyListDoesNothing) {
    auto list = make_node_list();
    prune_dangling_links(*list);
    EXPECT_TRUE(list->empty());
    EXPECT_FALSE(has_dangling_links(*list));
}

}  // namespace
