/*
 * Pins down the node records themselves, before anything is written as XML. Records are built from
 * a name alone, from literal values or from a parameter record, and the tests then read back which
 * fields count as set. A value-or-link field is unset, a literal or a link, and the tests tell
 * these states apart by its predicates, not by its stored value. The last tests cover deep copies
 * of enumerations and the conversion between enumerators and text.
 */
#include <genicam_gen/node.h>

#include <gtest/gtest.h>

namespace {

using namespace genicam_gen;

// The index is the position of a kind among the alternatives of node, so inserting or moving a
// kind shifts the numbers after it. SwissKnife at 16 is the last of 17 kinds.
TEST(NodeModel, KindIndexFollowsTheFixedOrder) {
    EXPECT_EQ(node(Port("p")).index(), 0u);
    EXPECT_EQ(node(IntReg("r")).index(), 1u);
    EXPECT_EQ(node(MaskedIntReg("m")).index(), 4u);
    EXPECT_EQ(node(Command("c")).index(), 8u);
    EXPECT_EQ(node(Enumeration("e")).index(), 11u);
    EXPECT_EQ(node(SwissKnife("s")).index(), 16u);
    EXPECT_EQ(node_kind_count, 17u);
}

TEST(NodeModel, RecordFromANameHasNothingSet) {
    const Integer integer("Width");
    EXPECT_EQ(integer.Name, "Width");
    EXPECT_EQ(integer, Integer(integer.Name, Integer::params{}));
    EXPECT_FALSE(integer.Visibility.has_value());
    EXPECT_TRUE(integer.Value.is_unset());
    EXPECT_TRUE(integer.pSelected.empty());

    const FloatReg reg("GainReg");
    EXPECT_TRUE(reg.Address.empty());
    EXPECT_TRUE(reg.Length.is_unset());
    // Length is unset and still holds 0, so reading the value alone cannot tell a missing length
    // from a length of 0.
    EXPECT_EQ(reg.Length.value, 0u);
    EXPECT_EQ(reg.AccessMode, access_mode::RW);
    EXPECT_EQ(reg.Endianess, endianess::LittleEndian);

    // The Value of an entry is a plain number without an unset state, so an entry built from its
    // name has the value 0.
    EXPECT_EQ(EnumEntry("Off").Value, 0);
}

TEST(NodeModel, CommandFromANameHoldsLiteralValueAndCommandValue) {
    const Command command("Start");
    EXPECT_TRUE(command.Value.is_value());
    EXPECT_EQ(command.Value.value, 0);
    EXPECT_TRUE(command.CommandValue.is_value());
    EXPECT_EQ(command.CommandValue.value, 1);
}

TEST(NodeModel, IntRegFromLengthPortAndModeHasNoAddress) {
    // The empty port name is stored as it is. The writer, not the record, puts a port name in its
    // place.
    const IntReg reg("ChunkReg", 4, "", access_mode::RW);
    EXPECT_TRUE(reg.Address.empty());
    EXPECT_TRUE(reg.Length.is_value());
    EXPECT_EQ(reg.Length.value, 4u);
    EXPECT_EQ(reg.AccessMode, access_mode::RW);
    EXPECT_TRUE(reg.pPort.empty());
    EXPECT_FALSE(reg.Sign.has_value());
}

TEST(NodeModel, ParameterRecordIsMovedInAndLeftEmpty) {
    IntReg::params p;
    p.ToolTip = "tip";
    p.Visibility = visibility::Guru;
    p.Address = 0x100;
    p.Length = 8;
    p.AccessMode = access_mode::RO;
    p.pPort = "Device";
    p.Cachable = cache_mode::NoCache;
    p.Sign = sign::Signed;

    const IntReg reg("R", std::move(p));
    EXPECT_EQ(reg.ToolTip, "tip");
    EXPECT_EQ(reg.Visibility, visibility::Guru);
    EXPECT_EQ(reg.Address, std::vector<std::int64_t>{0x100});
    EXPECT_TRUE(reg.Length.is_value());
    EXPECT_EQ(reg.Length.value, 8u);
    EXPECT_EQ(reg.AccessMode, access_mode::RO);
    EXPECT_EQ(reg.pPort, "Device");
    EXPECT_EQ(reg.Cachable, cache_mode::NoCache);
    EXPECT_EQ(reg.Sign, sign::Signed);

    // An optional that is merely moved from stays engaged, so these checks need a constructor that
    // also clears the fields it has taken.
    EXPECT_TRUE(p.ToolTip.empty());
    EXPECT_FALSE(p.Visibility.has_value());
    EXPECT_FALSE(p.Address.has_value());
    EXPECT_FALSE(p.Sign.has_value());
    EXPECT_TRUE(p.pPort.empty());
}

TEST(NodeModel, ValueConstructorsKeepLinksAndLiterals) {
    // One call mixes the forms: 1.5 and 10.0 become literals, GainMin stays a link, and the
    // increment that is left out stays unset.
    const Float gain("Gain", 1.5, value_or_link<double>::of_link("GainMin"), 10.0);
    EXPECT_TRUE(gain.Value.is_value());
    EXPECT_EQ(gain.Value.value, 1.5);
    EXPECT_TRUE(gain.Min.is_link());
    EXPECT_EQ(gain.Min.link, "GainMin");
    EXPECT_TRUE(gain.Max.is_value());
    EXPECT_TRUE(gain.Inc.is_unset());

    const Integer width("Width", 640);
    EXPECT_TRUE(width.Value.is_value());
    EXPECT_TRUE(width.Min.is_unset());

    EXPECT_TRUE(Boolean("On", true).Value.value);
    EXPECT_EQ(String("Label", "text").Value.value, "text");
    EXPECT_TRUE(Enumeration("Mode", 3).entries.empty());
}

TEST(NodeModel, SettingOneFormOfAValueOrLinkClearsTheOther) {
    value_or_link<std::int64_t> field = 5;
    field.set_link("Other");
    EXPECT_TRUE(field.is_link());
    // Setting the link puts the literal 5 back to 0, so no stale number can be read or compared
    // later.
    EXPECT_EQ(field.value, 0);
    field.set_value(7);
    EXPECT_TRUE(field.is_value());
    EXPECT_TRUE(field.link.empty());
}

TEST(NodeModel, CopyingAnEnumerationCopiesEveryEntry) {
    auto source = std::make_unique<Enumeration>("Mode");
    auto& on = add_enum_entry(*source, "On", "Switched on", 1);
    on.NumericValue = 2.5;
    on.pInvalidator = {"X"};
    add_enum_entry(*source, "Next", "Next");

    auto copy = std::make_unique<Enumeration>(*source);
    EXPECT_EQ(*copy, *source);
    // Destroying the copy before the source is read shows that the two share no entries.
    copy.reset();
    ASSERT_EQ(source->entries.size(), 2u);
    EXPECT_EQ(source->entries[0].DisplayName, "Switched on");
    // No value was passed for Next, so it gets the number of entries present before it, which is
    // 1. On already has the value 1, so a default value may repeat an existing one.
    EXPECT_EQ(source->entries[1].Value, 1);  // the count before the append
}

TEST(Vocabulary, IntegerAndFloatingRepresentationsAreNumberedApart) {
    // The number 2 means PureNumber in one enumeration and Boolean in the other, so a cast between
    // the two types would change the meaning.
    EXPECT_EQ(to_text(static_cast<float_representation>(2)), "PureNumber");
    EXPECT_EQ(to_text(static_cast<int_representation>(2)), "Boolean");
    EXPECT_EQ(from_text<int_representation>("PureNumber"), int_representation::PureNumber);
    // A number outside the enumeration gives empty text, and unknown text gives no value; neither
    // throws.
    EXPECT_EQ(to_text(static_cast<access_mode>(7)), "");
    EXPECT_FALSE(from_text<yes_no>("yes").has_value());
    EXPECT_EQ(from_text<merge_priority>("+1"), merge_priority::plus_one);
}

}  // namespace
