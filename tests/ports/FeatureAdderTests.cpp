/*
 * Checks which nodes and registers the builder's add calls create from one declaration. A feature
 * known to the reference document is copied from it and brings its category chain up to Root; an
 * unknown one starts bare. Features with a getter or handler are linked by name to a register node
 * called after them, while constants hold their value in the node. The tests compare whole node
 * lists, so creation order is part of what they fix. The last tests edit enumeration entries and
 * category lists, partly on nodes without a builder.
 */
#include "GenApiBuilderTestSupport.h"

namespace GenTL::Producer::Util::Testing {
namespace {

namespace gg = genicam_gen;
using Names = std::vector<std::string>;

// The value is captured by copy, so the getter can outlive this call. The named return type fixes
// the register at 32 bits.
ScalarGetter<uint32_t> uint32_getter(uint32_t value)
{
    return [value](uint32_t& v) { v = value; return Error(); };
}

TEST(FeatureAdders, CommandPutsItsWriteOnlyRegisterBeforeTheCommand)
{
    BuilderFixture f(gg::reference_module::camera, "Device");
    int runs = 0;
    gg::IntReg& reg = f.builder.add_command("AcquisitionStart", [&] { ++runs; return Error(); });

    EXPECT_EQ(reg.Name, "AcquisitionStartRegister");
    EXPECT_EQ(reg.Length.value, 1u);
    EXPECT_EQ(reg.AccessMode, gg::access_mode::WO);
    const Names names = f.node_names();
    // Guards the two index reads below. Index 0 is the port node, so the command's register comes
    // first after it.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[1], "AcquisitionStartRegister");
    EXPECT_EQ(names[2], "AcquisitionStart");
    const gg::Command* command = f.find<gg::Command>("AcquisitionStart");
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->Value.is_link());
    EXPECT_EQ(command->Value.link, "AcquisitionStartRegister");
    EXPECT_FALSE(command->ToolTip.empty()) << "definition copied from the reference";

    const uint8_t one = 1;
    size_t size = 1;
    // Writing the register is what runs the handler. The single run expected below also shows that
    // adding the command did not run it.
    ASSERT_TRUE(f.map.write(static_cast<uint64_t>(reg.Address[0]), &one, size).ok());
    EXPECT_EQ(runs, 1);
}

TEST(FeatureAdders, ReferenceFeaturePullsItsCategoryChainToRootOnce)
{
    BuilderFixture f;
    f.builder.add_string("TLVendorName", 64, [](char*, size_t) { return Error(); });
    f.builder.add_string("TLModelName", 64, [](char*, size_t) { return Error(); });

    // The first call appends the feature, its category, Root and then the register. The second
    // finds both categories in place and adds only a feature and its register. Unlike with a
    // command, the register follows its feature.
    EXPECT_EQ(f.node_names(), (Names{"TLPort", "TLVendorName", "SystemInformation", "Root", "TLVendorNameRegister",
                                     "TLModelName", "TLModelNameRegister"}));
    EXPECT_EQ(f.count<gg::Category>("SystemInformation"), 1u);
    EXPECT_EQ(f.count<gg::Category>("Root"), 1u);
    const auto& listed = f.find<gg::Category>("SystemInformation")->pFeature;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "TLVendorName"), 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "TLModelName"), 1);
    const gg::String* vendor = f.find<gg::String>("TLVendorName");
    EXPECT_EQ(vendor->Value.link, "TLVendorNameRegister");
    EXPECT_EQ(f.find<gg::StringReg>("TLVendorNameRegister")->AccessMode, gg::access_mode::RO);
}

TEST(FeatureAdders, CameraWidthBringsImageFormatControlAndRoot)
{
    BuilderFixture f(gg::reference_module::camera, "Device");
    // add_node copies the definition and pulls in the categories but makes no register; linking a
    // value is left to the caller.
    gg::Integer& width = f.builder.add_node<gg::Integer>("Width");
    EXPECT_FALSE(width.DisplayName.empty());
    EXPECT_EQ(f.node_names(), (Names{"Device", "Width", "ImageFormatControl", "Root"}));
}

TEST(FeatureAdders, UnknownAndNewNodesAreBareAndUncategorised)
{
    BuilderFixture f;
    // With no reference entry to copy, the node equals a freshly constructed one, and no category
    // is pulled in.
    gg::Integer& unknown = f.builder.add_node<gg::Integer>("NotInTheReference");
    EXPECT_EQ(unknown, gg::Integer("NotInTheReference"));
    // TLType does exist in the reference, so an equal bare node proves that add_new_node skipped
    // the lookup.
    gg::Enumeration& fresh = f.builder.add_new_node<gg::Enumeration>("TLType");
    EXPECT_EQ(fresh, gg::Enumeration("TLType")) << "the reference is not consulted";
    EXPECT_EQ(f.node_names(), (Names{"TLPort", "NotInTheReference", "TLType"}));
}

TEST(FeatureAdders, ValueFeaturesLinkReadOnlyRegistersOfTheirWidth)
{
    // One row for each kind of adder: the register length it must choose and, for integers, the
    // display form. All rows use the name "E", which the reference does not know, so no category
    // nodes get in between.
    struct Case {
        const char* label;
        std::function<gg::node_base&(GenApiInterfaceBuilder&)> add;
        uint64_t length;
        std::optional<gg::int_representation> representation;
    };
    const std::vector<Case> cases = {
        {"enumeration", [](auto& b) -> gg::node_base& { return b.add_enumeration("E", uint32_getter(1)); }, 4, {}},
        {"integer32", [](auto& b) -> gg::node_base& { return b.add_integer("E", uint32_getter(1)); }, 4, {}},
        {"integer64", [](auto& b) -> gg::node_base& { return b.add_integer("E", ScalarGetter<uint64_t>([](uint64_t& v) { v = 1; return Error(); })); }, 8, {}},
        {"ip", [](auto& b) -> gg::node_base& { return b.add_ip_address("E", uint32_getter(1)); }, 4, gg::int_representation::IPV4Address},
        {"mac", [](auto& b) -> gg::node_base& { return b.add_mac_address("E", [](int64_t& v) { v = 1; return Error(); }); }, 8, gg::int_representation::MACAddress},
        {"boolean", [](auto& b) -> gg::node_base& { return b.add_boolean("E", [](bool& v) { v = true; return Error(); }); }, 1, {}},
        {"float", [](auto& b) -> gg::node_base& { return b.add_float("E", [](float& v) { v = 1; return Error(); }); }, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        BuilderFixture f;
        c.add(f.builder);
        EXPECT_EQ(f.node_names(), (Names{"TLPort", "E", "ERegister"}));
        // The register is the last node added. The list holds variants, so visit turns the record
        // into its common register base; the if constexpr is needed because the lambda must
        // compile for every node type, including those that are no register.
        const gg::register_base& register_node = std::visit(
            [](auto& record) -> const gg::register_base& {
                if constexpr (std::is_base_of_v<gg::register_base, std::decay_t<decltype(record)>>)
                    return record;
                else
                    throw std::logic_error("not a register");
            },
            *std::prev(f.builder.nodes->end()));
        EXPECT_EQ(register_node.Length.value, c.length);
        EXPECT_EQ(register_node.AccessMode, gg::access_mode::RO);
        // find gives null when "E" is another kind of node, so enumeration, boolean and float rows
        // skip these checks.
        if (auto* integer = f.find<gg::Integer>("E")) {
            EXPECT_EQ(integer->Value.link, "ERegister");
            EXPECT_EQ(integer->Representation, c.representation);
        }
    }
}

TEST(FeatureAdders, IntegerConstantIsReadOnlyValueWithoutRegister)
{
    BuilderFixture f;
    gg::Integer& major = f.builder.add_integer_constant("GenTLVersionMajor", 1);
    EXPECT_TRUE(major.Value.is_value());
    EXPECT_EQ(major.Value.value, 1);
    EXPECT_EQ(major.ImposedAccessMode, gg::access_mode::RO);
    // The value sits in the node itself, so nothing is mapped for it.
    EXPECT_TRUE(f.map.records().empty());
}

TEST(FeatureAdders, EnumerationConstantKeepsTheNamedEntryOrAddsItWithValueZero)
{
    BuilderFixture f;
    // TLType comes from the reference; of its entries only the named one is kept, with its own
    // number, and the node's value is set to that number.
    f.builder.add_enumeration_constant("TLType", "Custom");
    const gg::Enumeration* known = f.find<gg::Enumeration>("TLType");
    ASSERT_EQ(known->entries.size(), 1u);
    EXPECT_EQ(known->entries[0].Name, "Custom");
    EXPECT_EQ(known->Value, gg::value_or_link<int64_t>::of_value(known->entries[0].Value));
    EXPECT_EQ(known->ImposedAccessMode, gg::access_mode::RO);

    // Here there is no entry to keep, so one is made with value 0 and selected.
    f.builder.add_enumeration_constant("NotInTheReference", "Lonely");
    const gg::Enumeration* added = f.find<gg::Enumeration>("NotInTheReference");
    ASSERT_EQ(added->entries.size(), 1u);
    EXPECT_EQ(added->entries[0].Name, "Lonely");
    EXPECT_EQ(added->entries[0].Value, 0);
    EXPECT_EQ(added->Value, gg::value_or_link<int64_t>::of_value(0));
}

TEST(FeatureAdders, KeepNamedEntriesKeepsTheEnumerationsOwnOrder)
{
    gg::Enumeration e("Chunk");
    for (const char* name : {"FrameID", "Timestamp", "Width"})
        gg::add_enum_entry(e, name, name);
    // The list says what to keep, not in which order: Timestamp is named first here, yet FrameID
    // stays first. Names that the enumeration lacks are ignored.
    const char* const keep[] = {"Timestamp", "FrameID", "Missing"};
    keep_named_entries(e, std::span(keep));
    ASSERT_EQ(e.entries.size(), 2u);
    EXPECT_EQ(e.entries[0].Name, "FrameID");
    EXPECT_EQ(e.entries[1].Name, "Timestamp");
    // An empty keep list erases everything; the return value is the number of entries removed.
    EXPECT_EQ(erase_unnamed_entries(e, {}), 2u);
}

TEST(FeatureAdders, AddToCategoryPrependsAppendsOrIgnoresMissingCategory)
{
    BuilderFixture f;
    f.builder.add_new_node<gg::Category>("Mine");
    // The flag chooses the end: true appends, false prepends. The list grows from B to A, B and
    // then A, B, C.
    f.builder.add_to_category("B", "Mine", true);
    f.builder.add_to_category("A", "Mine", false);
    f.builder.add_to_category("C", "Mine", true);
    // A missing category is neither created nor reported as an error, as the unchanged node list
    // shows.
    f.builder.add_to_category("X", "Absent", true);
    EXPECT_EQ(f.find<gg::Category>("Mine")->pFeature, (Names{"A", "B", "C"}));
    EXPECT_EQ(f.node_names(), (Names{"TLPort", "Mine"}));
}

TEST(FeatureAdders, CategoryListEditsInsertAroundAnchors)
{
    gg::Category c("C");
    // The list runs A, still A after the duplicate, A B, Z A B, then Z A X Y B.
    add_unique_name(c, "A");
    add_unique_name(c, "A");
    insert_name_after(c, "A", "B");
    insert_name_before(c, "A", "Z");
    const std::string_view more[] = {"X", "Y"};
    insert_names_before(c, "B", more);
    // With no such anchor, the name goes to the end and is not dropped.
    insert_name_after(c, "Absent", "End");
    EXPECT_EQ(c.pFeature, (Names{"Z", "A", "X", "Y", "B", "End"}));
    EXPECT_TRUE(contains_name(c, "Y"));
    EXPECT_FALSE(contains_name(c, "Q"));
}

} // namespace
} // namespace GenTL::Producer::Util::Testing
