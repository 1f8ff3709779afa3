/*
 * Checks that a builder's register adders keep two things in step: the GenApi node appended to the
 * builder and the record in the register map that serves reads and writes. A table pairs adder
 * calls with the fields they must give, and a parameterized test runs each row on a fixture of its
 * own. The tests after it go through the map to see the callbacks run, and look at address layout,
 * port names, indexed registers and nodes built by the caller.
 */
#include "GenApiBuilderTestSupport.h"

#include <functional>

namespace GenTL::Producer::Util::Testing {
namespace {

namespace gg = genicam_gen;

// One adder call and the node and record it must produce. The builder is a parameter of the call,
// so the shared table holds no builder and each run can bring a new one.
struct RegisterCase {
    const char* label;
    std::function<gg::register_base&(GenApiInterfaceBuilder&)> add;
    // Compared with the fixture's last_kind(), so a change to the order of the node variant's
    // alternatives must be followed in the constants below.
    size_t kind; // variant index of the expected node kind
    // Bytes, expected both in the node's Length and in the map's record.
    uint64_t length;
    gg::access_mode mode;
    std::optional<gg::cache_mode> cachable;
    // Expected in the record only: true in the rows for numbers and bool, false in those for
    // strings, spans and commands.
    bool exact;
};

// These live at namespace scope because the table's lambdas capture nothing and hand out their
// addresses, and the table itself lasts for the whole run. Locals would leave the registers with
// dangling pointers.
float float_value = 1.5f;
double double_value = 2.5;
int32_t int32_value = -3;
uint32_t uint32_value = 4;
int64_t int64_value = -5;
uint64_t uint64_value = 6;
bool bool_value = true;
std::string text_value = "text";

// Positions in the node variant, not sizes or counts. Positions 0 and 4 are missing because no row
// expects them.
constexpr size_t int_reg = 1;
constexpr size_t float_reg = 2;
constexpr size_t string_reg = 3;
constexpr size_t plain_register = 5;
constexpr auto RW = gg::access_mode::RW;
constexpr auto RO = gg::access_mode::RO;
constexpr auto WO = gg::access_mode::WO;
constexpr auto no_cache = gg::cache_mode::NoCache;

// Gives a non-empty getter, since the presence of a getter is what the expected access mode
// depends on. The table test never reads through it, so a default value will do.
template <typename T>
ScalarGetter<T> getter()
{
    return [](T& value) { value = T{}; return Error(); };
}
// The counterpart for writing: it accepts a value and drops it.
template <typename T>
ScalarSetter<T> setter()
{
    return [](T) { return Error(); };
}

// The table is built on the first call, so it is ready whenever the suite's generator asks for its
// size, whatever the order of static initialization.
const std::vector<RegisterCase>& register_cases()
{
    // A getter alone must give RO, a setter alone WO, both RW, and neither RO. Strings differ in
    // one point: passing an empty StringSetter to add_string_reg still gives RW, while leaving the
    // argument out gives RO.
    static const std::vector<RegisterCase> cases = {
        {"rw float", [](auto& b) -> gg::register_base& { return b.add_reg_rw("R", getter<float>(), setter<float>()); }, float_reg, 4, RW, no_cache, true},
        {"rw double", [](auto& b) -> gg::register_base& { return b.add_reg_rw("R", getter<double>(), setter<double>()); }, float_reg, 8, RW, no_cache, true},
        {"rw int32", [](auto& b) -> gg::register_base& { return b.add_reg_rw("R", getter<int32_t>(), setter<int32_t>()); }, int_reg, 4, RW, no_cache, true},
        {"rw uint32 getter only", [](auto& b) -> gg::register_base& { return b.add_reg_rw("R", getter<uint32_t>()); }, int_reg, 4, RO, no_cache, true},
        {"rw uint32 setter only", [](auto& b) -> gg::register_base& { return b.add_reg_rw("R", ScalarGetter<uint32_t>{}, setter<uint32_t>()); }, int_reg, 4, WO, no_cache, true},
        {"rw uint32 neither", [](auto& b) -> gg::register_base& { return b.add_reg_rw("R", ScalarGetter<uint32_t>{}, ScalarSetter<uint32_t>{}); }, int_reg, 4, RO, no_cache, true},
        {"rw int64", [](auto& b) -> gg::register_base& { return b.add_reg_rw("R", getter<int64_t>(), setter<int64_t>()); }, int_reg, 8, RW, no_cache, true},
        {"rw uint64", [](auto& b) -> gg::register_base& { return b.add_reg_rw("R", getter<uint64_t>(), setter<uint64_t>()); }, int_reg, 8, RW, no_cache, true},
        {"rw bool getter only", [](auto& b) -> gg::register_base& { return b.add_reg_rw("R", getter<bool>()); }, int_reg, 1, RO, no_cache, true},
        {"ref float", [](auto& b) -> gg::register_base& { return b.add_reg_ref("R", &float_value); }, float_reg, 4, RW, no_cache, true},
        {"ref double", [](auto& b) -> gg::register_base& { return b.add_reg_ref("R", &double_value); }, float_reg, 8, RW, no_cache, true},
        {"ref int32", [](auto& b) -> gg::register_base& { return b.add_reg_ref("R", &int32_value); }, int_reg, 4, RW, no_cache, true},
        {"ref uint32", [](auto& b) -> gg::register_base& { return b.add_reg_ref("R", &uint32_value); }, int_reg, 4, RW, no_cache, true},
        {"ref int64", [](auto& b) -> gg::register_base& { return b.add_reg_ref("R", &int64_value); }, int_reg, 8, RW, no_cache, true},
        {"ref uint64", [](auto& b) -> gg::register_base& { return b.add_reg_ref("R", &uint64_value); }, int_reg, 8, RW, no_cache, true},
        {"ref bool", [](auto& b) -> gg::register_base& { return b.add_reg_ref("R", &bool_value); }, int_reg, 1, RW, no_cache, true},
        {"ref text", [](auto& b) -> gg::register_base& { return b.add_reg_ref("R", 64, &text_value); }, string_reg, 64, RW, no_cache, false},
        {"string reg without setter says RW", [](auto& b) -> gg::register_base& { return b.add_string_reg("R", 32, [](char*, size_t) { return Error(); }, StringSetter{}); }, string_reg, 32, RW, no_cache, false},
        {"string reg read-only", [](auto& b) -> gg::register_base& { return b.add_string_reg("R", 32, [](char*, size_t) { return Error(); }); }, string_reg, 32, RO, no_cache, false},
        {"string func read-only", [](auto& b) -> gg::register_base& { return b.add_string_reg_func("R", 16, [](std::string&) { return Error(); }); }, string_reg, 16, RO, no_cache, false},
        {"string func write-only", [](auto& b) -> gg::register_base& { return b.add_string_reg_func("R", 16, TextGetter{}, [](std::string_view) { return Error(); }); }, string_reg, 16, WO, no_cache, false},
        {"span", [](auto& b) -> gg::register_base& { return b.add_span_reg("R", 12, [](std::span<std::byte>) { return Error(); }, [](std::span<const std::byte>) { return Error(); }); }, plain_register, 12, RW, no_cache, false},
        {"command", [](auto& b) -> gg::register_base& { return b.add_command_reg("R", [] { return Error(); }); }, int_reg, 1, WO, no_cache, false},
    };
    return cases;
}

// The parameter is a row index, which says little in a failure message, so the test adds the row's
// label with SCOPED_TRACE.
class RegisterAdder : public ::testing::TestWithParam<size_t> {};

TEST_P(RegisterAdder, AppendsOneNodeWithTheTableFieldsAndOneRecord)
{
    const RegisterCase& c = register_cases()[GetParam()];
    SCOPED_TRACE(c.label);
    BuilderFixture f;
    // The fixture's builder already holds its port node, so the test compares the growth of the
    // list rather than its size.
    const size_t nodes_before = f.builder.nodes->size();
    gg::register_base& node = c.add(f.builder);

    EXPECT_EQ(f.builder.nodes->size(), nodes_before + 1);
    EXPECT_EQ(f.last_kind(), c.kind);
    EXPECT_EQ(node.Name, "R");
    ASSERT_TRUE(node.Length.is_value());
    EXPECT_EQ(node.Length.value, c.length);
    EXPECT_EQ(node.AccessMode, c.mode);
    EXPECT_EQ(node.pPort, "TLPort");
    EXPECT_EQ(node.Cachable, c.cachable);
    // The size checks on Address and on the records are fatal because the lines after them index
    // element 0.
    ASSERT_EQ(node.Address.size(), 1u);
    EXPECT_EQ(static_cast<uint64_t>(node.Address[0]), BuilderFixture::start_address);
    ASSERT_EQ(f.map.records().size(), 1u);
    EXPECT_EQ(f.map.records()[0].address, BuilderFixture::start_address);
    EXPECT_EQ(f.map.records()[0].length, c.length);
    EXPECT_EQ(f.map.records()[0].exact, c.exact);
}

// Range leaves out its end, so the 23 rows run as indexes 0 to 22, and a new row is picked up
// without a change here.
INSTANTIATE_TEST_SUITE_P(AllAdders, RegisterAdder, ::testing::Range<size_t>(0, register_cases().size()));

TEST(RegisterAdders, GetterOnlyBooleanIsReadOnlyByteRegisterOnThePort)
{
    BuilderFixture f;
    bool state = true;
    // The getter captures `state` by reference. The second read below can only give 0 if the map
    // calls the getter again instead of keeping the first value.
    auto& node = f.builder.add_reg_rw("Flag", ScalarGetter<bool>([&](bool& v) { v = state; return Error(); }));
    EXPECT_EQ(node.Endianess, gg::endianess::LittleEndian);
    EXPECT_FALSE(node.Sign.has_value());

    // Neither 0 nor 1, so a read that leaves the byte untouched fails the check.
    uint8_t byte = 0xAA;
    size_t size = 1;
    ASSERT_TRUE(f.map.read(BuilderFixture::start_address, &byte, size).ok());
    EXPECT_EQ(byte, 1);
    state = false;
    ASSERT_TRUE(f.map.read(BuilderFixture::start_address, &byte, size).ok());
    EXPECT_EQ(byte, 0);
    // No setter was given, so the map itself has to refuse the write.
    EXPECT_EQ(f.map.write(BuilderFixture::start_address, &byte, size).code(), GC_ERR_ACCESS_DENIED);
}

TEST(RegisterAdders, UnsignedReferenceIsMarkedUnsignedAndOthersAreNot)
{
    BuilderFixture f;
    uint64_t u = 0;
    int64_t s = 0;
    // Only the unsigned type sets Sign; for int64_t the field stays empty rather than saying
    // signed.
    EXPECT_EQ(f.builder.add_reg_ref("U", &u).Sign, gg::sign::Unsigned);
    EXPECT_FALSE(f.builder.add_reg_ref("S", &s).Sign.has_value());
}

TEST(RegisterAdders, DoubleReferenceWriteStoresTheValueAndRunsTheHookOnce)
{
    BuilderFixture f;
    double value = 0;
    int hooks = 0;
    auto& node = f.builder.add_reg_ref("D", &value, [&] { ++hooks; });
    EXPECT_EQ(node.Endianess, gg::endianess::LittleEndian);
    // 42.25 has an exact binary form and differs from the initial 0, so plain equality is enough
    // to show that the eight bytes arrived.
    const double written = 42.25;
    size_t size = sizeof written;
    ASSERT_TRUE(f.map.write(BuilderFixture::start_address, &written, size).ok());
    EXPECT_EQ(value, written);
    EXPECT_EQ(hooks, 1);
}

TEST(RegisterAdders, RegistersFollowDeclarationOrderWithAlignedAddresses)
{
    BuilderFixture f;
    auto& command = f.builder.add_command_reg("Cmd", [] { return Error(); });
    // References to earlier nodes are used after later adds, so this relies on the builder not
    // moving nodes it already holds.
    auto& twice_a = f.builder.add_reg_rw("Twice", getter<uint32_t>());
    auto& twice_b = f.builder.add_reg_rw("Twice", getter<uint32_t>());
    // The command takes one byte, yet the four-byte register after it starts 4 further on: its
    // address is rounded up to its own alignment.
    EXPECT_EQ(command.Address[0] + 4, twice_a.Address[0]);
    // A repeated name is not merged or refused: both nodes stay, each with its own address and
    // record.
    EXPECT_NE(twice_a.Address[0], twice_b.Address[0]);
    EXPECT_EQ(f.count<gg::IntReg>("Twice"), 2u);
    EXPECT_EQ(f.map.records().size(), 3u);
}

TEST(RegisterAdders, PortNameIsTheNameOfTheAddedPortNode)
{
    BuilderFixture reference_port;
    EXPECT_EQ(reference_port.builder.port_name, "TLPort");
    ASSERT_NE(reference_port.find<gg::Port>("TLPort"), nullptr);
    EXPECT_FALSE(reference_port.find<gg::Port>("TLPort")->ToolTip.empty()) << "copied from the reference";

    BuilderFixture bare_port(gg::reference_module::system, "FixturePort");
    EXPECT_EQ(bare_port.builder.port_name, "FixturePort");
    // With this constructor the port is the only node, so nothing else has been copied in before
    // the register is added.
    EXPECT_EQ(bare_port.node_names(), std::vector<std::string>{"FixturePort"});
    EXPECT_EQ(bare_port.builder.add_reg_rw("R", getter<int64_t>()).pPort, "FixturePort");
}

TEST(RegisterAdders, IndexedRegisterMovesWithItsIndexNode)
{
    BuilderFixture f;
    // Three entries of 8 bytes take 24 bytes of the map. The getter receives the entry's index, so
    // the read at start + 16 is entry 16 / 8 = 2 and gives 2 * 10 = 20.
    auto& node = f.builder.add_indexed_reg("Table", "TableIndex", 3,
                                           [](uint64_t i, int64_t& v) { v = static_cast<int64_t>(i) * 10; return Error(); },
                                           IndexedSetter{});
    EXPECT_EQ(node.Length.value, 8u);
    EXPECT_EQ(node.AccessMode, RO);
    ASSERT_EQ(node.pIndex.size(), 1u);
    EXPECT_EQ(node.pIndex[0].index, "TableIndex");
    // The step in bytes from one index to the next, equal to the entry length.
    EXPECT_EQ(node.pIndex[0].Offset, 8);
    EXPECT_EQ(f.map.next_address(), BuilderFixture::start_address + 24);
    int64_t value = 0;
    size_t size = 8;
    ASSERT_TRUE(f.map.read(BuilderFixture::start_address + 16, &value, size).ok());
    EXPECT_EQ(value, 20);
}

} // namespace
} // namespace GenTL::Producer::Util::Testing

namespace GenTL::Producer::Util::Testing {
namespace {

TEST(RegisterAdders, CallerBuiltNodeGetsThePortALengthAndARecord)
{
    BuilderFixture f;
    // Only a getter is passed, which would give RO if the adder built the node from a name. For a
    // node built by the caller the access mode is not touched.
    auto& node = f.builder.add_reg_rw<uint32_t>(genicam_gen::IntReg("Built"), getter<uint32_t>(), {});
    EXPECT_EQ(node.pPort, "TLPort");
    EXPECT_EQ(node.Length.value, 4u);
    EXPECT_EQ(node.AccessMode, genicam_gen::access_mode::RW) << "left as the caller set it";
    ASSERT_EQ(f.map.records().size(), 1u);

    genicam_gen::StringReg text("Text");
    // A string's length cannot come from its type, so the caller sets it. The record must take
    // these 20 bytes although the getter gives one character.
    text.Length.set_value(20);
    auto& text_node = f.builder.add_reg_rw(std::move(text), [](std::string& t) { t.assign(1, 'x'); return Error(); }, {});
    EXPECT_EQ(text_node.pPort, "TLPort");
    EXPECT_EQ(f.map.records()[1].length, 20u);
}

} // namespace
} // namespace GenTL::Producer::Util::Testing
