/*
 * Covers RegisterMap from placing registers to serving reads and writes by address. Adding a node
 * fills in its length and address and appends a record; an access then looks up the record that
 * contains the address and passes the offset within it to the entry. Records marked exact accept
 * nothing but the whole register, while the others leave the bounds to their entry. The last group
 * of tests treats the XML document as one more register, read-only and ending in a zero byte.
 * Expected addresses follow from the order in which registers are added.
 */
#include "RegisterBytes.h"
#include "util/RegisterMap.h"

#include <genicam_gen/node_kinds.h>

#include <gtest/gtest.h>

namespace GenTL::Producer::Util {
namespace {

using namespace std::string_literals;
using Testing::bytes_of;
using Testing::bytes_of_value;
using Testing::text_of;

constexpr uint64_t system_start = 0x0A120000;
constexpr uint64_t xml_address = 0xF0000000;

// From +4, 6 bytes end at +10, which is rounded up to +12; 8 more give +20. A length of 0 returns
// the next address without using it up.
TEST(RegisterMapAllocation, EachNextAddressIsRoundedUpToAMultipleOf4)
{
    RegisterMap map(system_start);
    EXPECT_EQ(map.allocate_address(1), system_start);
    EXPECT_EQ(map.allocate_address(6), system_start + 4);
    EXPECT_EQ(map.allocate_address(8), system_start + 12);
    EXPECT_EQ(map.next_address(), system_start + 20);
    EXPECT_EQ(map.allocate_address(0), system_start + 20);
    EXPECT_EQ(map.next_address(), system_start + 20);
}

// The preset address goes into the record unchanged, and the map's own allocation does not
// advance, so the next register without an address still gets the start.
TEST(RegisterMapAllocation, ANodeThatCarriesAnAddressKeepsIt)
{
    RegisterMap map(system_start);
    genicam_gen::IntReg node("Fixed");
    node.Address.push_back(0x1000);
    int32_t value = 0;
    map.add_value_ref(node, &value);

    EXPECT_EQ(node.Address, std::vector<int64_t>{0x1000});
    EXPECT_EQ(map.next_address(), system_start);
    ASSERT_EQ(map.records().size(), 1u);
    EXPECT_EQ(map.records()[0].address, 0x1000u);
    EXPECT_EQ(map.records()[0].length, 4u);
}

// One way of adding a register, with the length and the exact flag its record should get.
struct AdderCase {
    const char* name;
    std::function<void(RegisterMap&, genicam_gen::register_base&)> add;
    uint64_t length;
    bool exact;
};

// The cases carry pointers to these variables and are built before a test body runs, so the
// variables need static storage.
int32_t int32_variable;
uint32_t uint32_variable;
float float_variable;
double double_variable;
int64_t int64_variable;
uint64_t uint64_variable;
bool bool_variable;

// Passes a getter alone: the length has to come from T, whichever functions are present.
template <RegisterScalar T>
AdderCase accessor_case(const char* name)
{
    return {name, [](RegisterMap& map, genicam_gen::register_base& node) {
                map.add_read_write<T>(node, [](T&) { return Error{}; });
            },
            register_width<T>, true};
}

// The lambda captures the pointer by value, since the parameter is gone when the test calls it.
template <RegisterScalar T>
AdderCase value_case(const char* name, T* variable)
{
    return {name, [variable](RegisterMap& map, genicam_gen::register_base& node) { map.add_value_ref(node, variable); },
            register_width<T>, true};
}

class RegisterMapAdders : public ::testing::TestWithParam<AdderCase> {};

// The node starts with neither length nor address, so what is found in it afterwards was put there
// by the adder, and the record has to agree with it.
TEST_P(RegisterMapAdders, FillTheDefaultLengthAndPlaceTheNode)
{
    const AdderCase& c = GetParam();
    RegisterMap map(system_start);
    genicam_gen::IntReg node("Node");
    c.add(map, node);

    EXPECT_TRUE(node.Length.is_value());
    EXPECT_EQ(node.Length.value, c.length);
    EXPECT_EQ(node.Address, std::vector<int64_t>{static_cast<int64_t>(system_start)});
    ASSERT_EQ(map.records().size(), 1u);
    EXPECT_EQ(map.records()[0].address, system_start);
    EXPECT_EQ(map.records()[0].length, c.length);
    EXPECT_EQ(map.records()[0].exact, c.exact);
}

// The command stands apart: it is one byte long but not exact, so writes of other sizes still
// reach it.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RegisterMapAdders,
    ::testing::Values(value_case("value_int32", &int32_variable), value_case("value_uint32", &uint32_variable),
                      value_case("value_float", &float_variable), value_case("value_double", &double_variable),
                      value_case("value_int64", &int64_variable), value_case("value_uint64", &uint64_variable),
                      value_case("value_bool", &bool_variable), accessor_case<int32_t>("accessor_int32"),
                      accessor_case<uint32_t>("accessor_uint32"), accessor_case<float>("accessor_float"),
                      accessor_case<double>("accessor_double"), accessor_case<int64_t>("accessor_int64"),
                      accessor_case<uint64_t>("accessor_uint64"), accessor_case<bool>("accessor_bool"),
                      AdderCase{"command",
                                [](RegisterMap& map, genicam_gen::register_base& node) {
                                    map.add_read_write(node, [] { return Error{}; });
                                },
                                1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Text and spans have no width of their own, so Length is set before each node is added.
TEST(RegisterMapAdders, TextAndSpanRegistersTakeTheNodesLength)
{
    RegisterMap map(system_start);
    std::string text;
    genicam_gen::StringReg text_node("Text");
    text_node.Length.set_value(16);
    map.add_value_ref(text_node, &text);
    genicam_gen::StringReg string_node("BufferString");
    string_node.Length.set_value(32);
    map.add_read_write(string_node, [](char*, size_t) { return Error{}; });
    genicam_gen::StringReg function_node("FunctionString");
    function_node.Length.set_value(64);
    map.add_read_write(function_node, [](std::string&) { return Error{}; });
    genicam_gen::Register span_node("Span");
    span_node.Length.set_value(6);
    map.add_read_write(span_node, [](std::span<std::byte>) { return Error{}; }, {});

    // The offsets add up the lengths: 16, 16 + 32 = 48, 48 + 64 = 112. The last register ends at
    // 118, which rounds up to 120.
    const std::vector<std::pair<uint64_t, uint64_t>> expected{
        {system_start, 16}, {system_start + 16, 32}, {system_start + 48, 64}, {system_start + 112, 6}};
    ASSERT_EQ(map.records().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(map.records()[i].address, expected[i].first);
        EXPECT_EQ(map.records()[i].length, expected[i].second);
        EXPECT_FALSE(map.records()[i].exact);
    }
    EXPECT_EQ(map.next_address(), system_start + 120);
}

// A 4-byte value at the start, a 1-byte Boolean after it (with a 3-byte gap), an 8-byte accessor.
class ScalarRegisters : public ::testing::Test {
protected:
    ScalarRegisters()
    {
        // The order of these calls fixes the addresses used by the cases below: width at +0, flag
        // at +4, counter at +8.
        map.add_value_ref(width_node, &width);
        map.add_value_ref(flag_node, &flag);
        map.add_read_write<int64_t>(
            counter_node,
            [this](int64_t& value) {
                value = counter;
                return Error{};
            },
            [this](int64_t value) {
                counter = value;
                return Error{};
            });
    }

    // The map is declared last, so it is destroyed before the variables and nodes it was given.
    int32_t width = 640;
    bool flag = true;
    int64_t counter = -5;
    genicam_gen::IntReg width_node{"WidthRegister"};
    genicam_gen::IntReg flag_node{"FlagRegister"};
    genicam_gen::IntReg counter_node{"CounterRegister"};
    RegisterMap map{system_start};
};

struct AccessCase {
    const char* name;
    uint64_t address;
    size_t size;
    GC_ERROR code;
};

// Combines the shared registers with a parameter; WithParamInterface is used because the fixture
// already derives from Test.
class ScalarAccessRules : public ScalarRegisters, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(ScalarAccessRules, OnlyWholeRegisterAccessesReachTheEntry)
{
    const AccessCase& c = GetParam();
    std::vector<std::byte> buffer(16);
    size_t size = c.size;
    EXPECT_EQ(map.read(c.address, buffer.data(), size).code(), c.code);
    // The size comes back unchanged, even from a refused read.
    EXPECT_EQ(size, c.size);

    // Zeros differ from the initial value of all three variables, so a refused write that got
    // through would show up below.
    buffer.assign(16, std::byte{0});
    size = c.size;
    EXPECT_EQ(map.write(c.address, buffer.data(), size).code(), c.code);
    if (c.code != GC_ERR_SUCCESS) {
        EXPECT_EQ(width, 640);
        EXPECT_TRUE(flag);
        EXPECT_EQ(counter, -5);
    }
}

// The code tells whether a record was found. +2 and +12 lie inside a register but do not cover it
// whole, which is an invalid parameter; +5 in the gap, +16 behind the last register and -4 before
// the first belong to no record, which is an invalid address.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScalarAccessRules,
    ::testing::Values(AccessCase{"whole_4_byte", system_start, 4, GC_ERR_SUCCESS},
                      AccessCase{"short_read", system_start, 2, GC_ERR_INVALID_PARAMETER},
                      AccessCase{"at_plus_2", system_start + 2, 2, GC_ERR_INVALID_PARAMETER},
                      AccessCase{"whole_size_at_plus_1", system_start + 1, 4, GC_ERR_INVALID_PARAMETER},
                      AccessCase{"whole_boolean", system_start + 4, 1, GC_ERR_SUCCESS},
                      AccessCase{"alignment_gap", system_start + 5, 1, GC_ERR_INVALID_ADDRESS},
                      AccessCase{"whole_8_byte", system_start + 8, 8, GC_ERR_SUCCESS},
                      AccessCase{"second_word_of_8_byte", system_start + 12, 4, GC_ERR_INVALID_PARAMETER},
                      AccessCase{"past_last", system_start + 16, 4, GC_ERR_INVALID_ADDRESS},
                      AccessCase{"below_start", system_start - 4, 4, GC_ERR_INVALID_ADDRESS}),
    [](const auto& info) { return std::string(info.param.name); });

// 640 is 0x280, hence the bytes 80 02 00 00. They are spelled out because bytes_of_value follows
// the host and could not show the order by itself.
TEST_F(ScalarRegisters, ValuesTravelLittleEndian)
{
    std::vector<std::byte> buffer(4);
    size_t size = 4;
    ASSERT_TRUE(map.read(system_start, buffer.data(), size).ok());
    EXPECT_EQ(buffer, (std::vector<std::byte>{std::byte{0x80}, std::byte{0x02}, std::byte{0}, std::byte{0}}));

    auto written = bytes_of_value(int64_t{0x0102030405060708});
    size = 8;
    ASSERT_TRUE(map.write(system_start + 8, written.data(), size).ok());
    EXPECT_EQ(counter, 0x0102030405060708);
}

// Both records contain the start, and the earlier one wins. At +4 the first has ended, since it
// covers +0 to +3, so the 8-byte record answers.
TEST(RegisterMapLookup, OverlappingRecordsResolveToTheFirstInserted)
{
    RegisterMap map(system_start);
    int32_t first = 1;
    int32_t second = 2;
    // The map takes ownership of the entry, but the variable behind it stays with the test and has
    // to outlive the accesses.
    map.insert(system_start, 4, std::make_unique<ValueRef<int32_t>>(&first, WriteHook{}), true);
    map.insert(system_start, 8, std::make_unique<ValueRef<int32_t>>(&second, WriteHook{}), true);

    EXPECT_EQ(map.find(system_start), &map.records()[0]);
    EXPECT_EQ(map.find(system_start + 4), &map.records()[1]);
    std::vector<std::byte> buffer(4);
    size_t size = 4;
    ASSERT_TRUE(map.read(system_start, buffer.data(), size).ok());
    EXPECT_EQ(buffer, bytes_of_value(int32_t{1}));
}

// Such a record contains no address, not even its own, so a read there ends like one on an empty
// map.
TEST(RegisterMapLookup, ARecordOfLengthZeroIsNeverFound)
{
    RegisterMap map(system_start);
    int32_t value = 0;
    map.insert(system_start, 0, std::make_unique<ValueRef<int32_t>>(&value, WriteHook{}), true);
    EXPECT_EQ(map.find(system_start), nullptr);
    std::vector<std::byte> buffer(4);
    size_t size = 4;
    EXPECT_EQ(map.read(system_start, buffer.data(), size).code(), GC_ERR_INVALID_ADDRESS);
}

// An unknown address gives a bare code without a message.
TEST(RegisterMapLookup, AnEmptyMapAnswersNoAddress)
{
    const RegisterMap map(system_start);
    std::vector<std::byte> buffer(4);
    for (uint64_t address : {uint64_t{0}, system_start, xml_address}) {
        size_t size = 4;
        const Error error = map.read(address, buffer.data(), size);
        EXPECT_EQ(error.code(), GC_ERR_INVALID_ADDRESS);
        EXPECT_TRUE(error.message().empty());
    }
}

// For these records the map passes on accesses of other sizes, and the entry decides: a command
// takes them all here, while text checks them against its length.
TEST(RegisterMapLookup, NonExactRegistersJudgeTheirOwnBounds)
{
    RegisterMap map(system_start);
    int runs = 0;
    genicam_gen::IntReg command("CommandRegister");
    map.add_read_write(command, [&] {
        ++runs;
        return Error{};
    });
    // 8 bytes go to a register of length 1 and still run the action.
    std::vector<std::byte> buffer(8);
    size_t size = 8;
    ASSERT_TRUE(map.write(system_start, buffer.data(), size).ok());
    size = 1;
    ASSERT_TRUE(map.write(system_start, buffer.data(), size).ok());
    EXPECT_EQ(runs, 2);

    std::string text = "abc";
    genicam_gen::StringReg text_node("TextRegister");
    text_node.Length.set_value(16);
    map.add_value_ref(text_node, &text);
    ASSERT_FALSE(text_node.Address.empty());
    const uint64_t text_address = static_cast<uint64_t>(text_node.Address.front());
    // The filler shows that the read itself writes the zeros behind the text, rather than leaving
    // old bytes in place.
    buffer.assign(8, std::byte{'#'});
    size = 8;
    ASSERT_TRUE(map.read(text_address, buffer.data(), size).ok());
    EXPECT_EQ(text_of(buffer), "abc\0\0\0\0\0"s);
    size = 8;
    // 12 + 8 = 20 runs past the 16 bytes of the register.
    EXPECT_EQ(map.read(text_address + 12, buffer.data(), size).code(), GC_ERR_INVALID_ADDRESS);
}

// The getter fills its span from the register's first byte and knows nothing of the offset.
// Reading 4 bytes at +8 therefore has to return A8 to AB and not A0 to A3.
TEST(RegisterMapLookup, ASpanRegisterServesTheBytesAtTheAddressRead)
{
    RegisterMap map(system_start);
    genicam_gen::Register node("SpanRegister");
    node.Length.set_value(16);
    map.add_read_write(
        node,
        [](std::span<std::byte> bytes) {
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = std::byte(0xA0 + i);
            return Error{};
        },
        {});
    std::vector<std::byte> buffer(4);
    size_t size = 4;
    ASSERT_TRUE(map.read(system_start + 8, buffer.data(), size).ok());
    EXPECT_EQ(buffer, (std::vector<std::byte>{std::byte{0xA8}, std::byte{0xA9}, std::byte{0xAA}, std::byte{0xAB}}));
}

// Puts a short document at the XML address, far from the range where the map places its registers.
class DocumentRegister : public ::testing::Test {
protected:
    DocumentRegister()
    {
        for (int i = 0; i < 8; ++i)
            document += "<Node" + std::to_string(i) + "/>\n";
        // Called once the text is complete, because the record's length is taken from it: 22
        // characters of declaration and 8 lines of 9 make 94, and the zero makes 95.
        map.set_document(xml_address, document);
    }

    std::string document = "<?xml version=\"1.0\"?>\n";
    RegisterMap map{system_start};
};

// The buffer has room for the terminating zero and is filled with another character, so a zero
// that was not delivered would be noticed.
TEST_F(DocumentRegister, AWholeReadReturnsTheTextAndItsTerminatingZero)
{
    std::vector<std::byte> buffer(document.size() + 1, std::byte{'#'});
    size_t size = buffer.size();
    ASSERT_TRUE(map.read(xml_address, buffer.data(), size).ok());
    EXPECT_EQ(text_of(buffer), document + '\0');
    EXPECT_EQ(size, document.size() + 1);

    const RegisterMapRecord* record = map.find(xml_address);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->length, document.size() + 1);
    EXPECT_FALSE(record->exact);
}

// A read may start anywhere in the document as long as it ends within the record. 16 + 16 = 32
// does; the full 95 bytes from offset 1 would end at 96 and are refused as a whole.
TEST_F(DocumentRegister, AReadAtAnOffsetReturnsTheTextFromThere)
{
    std::vector<std::byte> buffer(16);
    size_t size = 16;
    ASSERT_TRUE(map.read(xml_address + 16, buffer.data(), size).ok());
    EXPECT_EQ(text_of(buffer), document.substr(16, 16));

    buffer.resize(document.size() + 1);
    size = buffer.size();
    EXPECT_EQ(map.read(xml_address + 1, buffer.data(), size).code(), GC_ERR_INVALID_ADDRESS);
}

// The refusal is the same at the start and inside the text, and the document has to be unchanged
// after both attempts.
TEST_F(DocumentRegister, IsReadOnly)
{
    for (uint64_t offset : {uint64_t{0}, uint64_t{16}}) {
        auto written = bytes_of("<Replaced/>");
        size_t size = written.size();
        EXPECT_EQ(map.write(xml_address + offset, written.data(), size).code(), GC_ERR_ACCESS_DENIED);
    }
    EXPECT_EQ(map.document(), document);
}

} // namespace
} // namespace GenTL::Producer::Util
