/*
 * Appends literal-valued nodes, registers with callbacks and the features linked to them by name.
 * Changing state lives in the RemoteDevicePort: atomic flags, a counter and a mutex-guarded byte
 * array that the callbacks capture by reference, so the port must outlive the registers. A
 * consumer's access goes from the feature node through its link to the register callback, which
 * answers with a value or returns an Error. The groups are declared in one fixed order, on which
 * the node numbers quoted at the groups depend.
 */
#include "virtual_camera/features/FeatureGroups.h"
#include "virtual_camera/features/PropertyRegister.h"

#include "virtual_camera/Device.h"
#include "virtual_camera/RemoteDevicePort.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

// Test features of a test device: nodes of every common kind with one attribute set at a time, registers whose
// reads or writes fail in fixed ways, polled values, a counter and the asynchronous command. The nodes are built
// from their own fields; the reference document is not consulted.
namespace VirtualCamera {
namespace {

using namespace features;
using gg::access_mode;

// The id is used twice: as the EventID of the AsyncCommand node and in the event that the device
// fires. The two must stay equal, or the event would not be matched to the node.
constexpr uint64_t async_command_done_event = 0xC555;
constexpr const char* test_category = "TestCategory";

// A plain function pointer, so a table row can hold a lambda as long as it captures nothing.
template <typename Node>
using shape_of = void (*)(Node&);

// A node with a literal value that never reaches the port.
template <typename Node>
struct constant_row {
    std::string_view name;
    // Null leaves the node as add_constants makes it, with a value of zero and no other attribute
    // set.
    shape_of<Node> shape = nullptr;
};

// Appends one node per row in table order, so moving a row changes the position of the nodes after
// it.
template <typename Node, std::size_t N>
void add_constants(Builder& builder, const std::array<constant_row<Node>, N>& rows)
{
    for (const auto& row : rows) {
        Node& node = builder.add_new_node<Node>(std::string(row.name));
        // The zero comes before the shape so that the shape can replace it. FloatMinimum50 needs
        // this: it sets 75, because zero would lie below its minimum of 50.
        node.Value.set_value(0);
        if (row.shape != nullptr)
            row.shape(node);
    }
}

using float_row = constant_row<gg::Float>;
using integer_row = constant_row<gg::Integer>;

// The array size must match the number of rows. With too few rows the language fills the rest with
// empty ones, and add_constants would append nodes without a name. The NotImplemented row points
// at the node "False", which add_constant_features creates before it walks this table.
const std::array<float_row, 14> float_constants{{
    {"FloatAllUnspecified"},
    {"FloatNotImplemented", [](gg::Float& n) { n.pIsImplemented = "False"; }},
    {"FloatDisplayNotationScientific", [](gg::Float& n) { n.DisplayNotation = gg::display_notation::Scientific; }},
    {"FloatDisplayNotationAutomatic", [](gg::Float& n) { n.DisplayNotation = gg::display_notation::Automatic; }},
    {"FloatDisplayNotationFixed", [](gg::Float& n) { n.DisplayNotation = gg::display_notation::Fixed; }},
    {"FloatDisplayPrecision3", [](gg::Float& n) { n.DisplayPrecision = 3; }},
    {"FloatIncrement01", [](gg::Float& n) { n.Inc = 0.1; }},
    {"FloatMaximum100", [](gg::Float& n) { n.Max = 100.0; }},
    {"FloatMinimum50", [](gg::Float& n) { n.Value = 75.0; n.Min = 50.0; }},
    {"FloatRepresentationLinear", [](gg::Float& n) { n.Representation = gg::float_representation::Linear; }},
    {"FloatRepresentationLogarithmic",
     [](gg::Float& n) { n.Representation = gg::float_representation::Logarithmic; }},
    {"FloatRepresentationPureNumber", [](gg::Float& n) { n.Representation = gg::float_representation::PureNumber; }},
    {"FloatUnitSeconds", [](gg::Float& n) { n.Unit = "Seconds"; }},
    {"FloatValue10", [](gg::Float& n) { n.Value = 10.0; n.Min = 0.0; n.Max = 20.0; }},
}};

// Rows that limit the value keep it inside the limits: IntegerMaximum100 can stay at the initial
// 0, IntegerMinimum50 moves to 75, and IntegerValue10 sits at 10 between 0 and 20.
const std::array<integer_row, 18> integer_constants{{
    {"IntegerAllUnspecified"},
    {"IntegerNotImplemented", [](gg::Integer& n) { n.pIsImplemented = "False"; }},
    {"IntegerVisibilityBeginner", [](gg::Integer& n) { n.Visibility = gg::visibility::Beginner; }},
    {"IntegerVisibilityExpert", [](gg::Integer& n) { n.Visibility = gg::visibility::Expert; }},
    {"IntegerVisibilityGuru", [](gg::Integer& n) { n.Visibility = gg::visibility::Guru; }},
    {"IntegerVisibilityInvisible", [](gg::Integer& n) { n.Visibility = gg::visibility::Invisible; }},
    {"IntegerIncrement2", [](gg::Integer& n) { n.Inc = 2; }},
    {"IntegerMaximum100", [](gg::Integer& n) { n.Max = 100; }},
    {"IntegerMinimum50", [](gg::Integer& n) { n.Value = 75; n.Min = 50; }},
    {"IntegerRepresentationBoolean", [](gg::Integer& n) { n.Representation = gg::int_representation::Boolean; }},
    {"IntegerRepresentationHexNumber", [](gg::Integer& n) { n.Representation = gg::int_representation::HexNumber; }},
    {"IntegerRepresentationIPV4Address",
     [](gg::Integer& n) { n.Representation = gg::int_representation::IPV4Address; }},
    {"IntegerRepresentationLinear", [](gg::Integer& n) { n.Representation = gg::int_representation::Linear; }},
    {"IntegerRepresentationLogarithmic",
     [](gg::Integer& n) { n.Representation = gg::int_representation::Logarithmic; }},
    {"IntegerRepresentationMACAddress",
     [](gg::Integer& n) { n.Representation = gg::int_representation::MACAddress; }},
    {"IntegerRepresentationPureNumber",
     [](gg::Integer& n) { n.Representation = gg::int_representation::PureNumber; }},
    {"IntegerUnitpx", [](gg::Integer& n) { n.Unit = "px"; }},
    {"IntegerValue10", [](gg::Integer& n) { n.Value = 10; n.Min = 0; n.Max = 20; }},
}};

// Becomes the valid value set of IntegerPrimes, whose range of 0 to 100 alone would also admit
// numbers such as 4 or 100.
constexpr std::array<int64_t, 25> primes_below_100{2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41,
                                                   43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97};

// The features that TestCategory lists before AsyncCommand and Register9.
constexpr std::array<std::string_view, 14> test_category_features{
    "IntegerPrimes",     "FloatPrimes",       "Integer64",         "TestReadsFail",     "IntReadCanFail",
    "FloatReadCanFail",  "BoolReadCanFail",   "EnumReadCanFail",   "StringReadCanFail", "IntWriteWillFail",
    "FloatWriteWillFail", "BoolWriteWillFail", "PollInterval100",  "PollInterval1000"};

// Gives the boolean, string and enumeration read callbacks the same code and text. The failure is
// a returned Error, and the caller's output is left untouched.
Error read_always_fails()
{
    return Error(GenTL::GC_ERR_ACCESS_DENIED, "This read always fails");
}

// The write counterpart, used by setters that refuse a value whatever it is.
Error write_always_fails()
{
    return Error(GenTL::GC_ERR_ACCESS_DENIED, "This write always fails");
}

// The C library's `rand` with its default seed, one state per thread, so that every platform polls the same
// sequence.
int64_t next_polled_value()
{
    // The unsigned arithmetic wraps at 32 bits by design, and the result lies between 0 and 32767.
    // The first call turns state 1 into 214013 + 2531011 = 2745024, and shifting that right by 16
    // bits gives 41. The state belongs to the thread and not to a register, so two registers
    // polled on one thread take turns in a single sequence.
    thread_local uint32_t state = 1;
    state = state * 214013u + 2531011u;
    return static_cast<int64_t>((state >> 16) & 0x7FFFu);
}

// A text with its terminator, cut to the buffer when the buffer is smaller.
Error copy_text(std::string_view text, char* buffer, size_t size)
{
    // Clearing first leaves zeros behind a short text. Callers count the terminator in the length
    // of `text`, so "ABC" is passed as 4 bytes, and in a 16-byte buffer the other 12 stay zero.
    std::memset(buffer, 0, size);
    std::memcpy(buffer, text.data(), std::min(size, text.size()));
    return {};
}

// Reads of the text registers that hold no text give an empty one.
Error empty_text(char* buffer, size_t size)
{
    std::memset(buffer, 0, size);
    return {};
}

// Exposes one atomic flag as a readable and writable register. The flag is captured by reference,
// so it must live at least as long as the register.
gg::IntReg& add_flag_register(Builder& builder, std::string name, std::atomic<bool>& flag)
{
    auto& reg = builder.add_reg_rw(std::move(name), ScalarGetter<bool>([&flag](bool& value) {
                                       value = flag.load();
                                       return Error{};
                                   }),
                                   ScalarSetter<bool>([&flag](bool value) {
                                       flag.store(value);
                                       return Error{};
                                   }));
    // Without caching, a read reaches the atomic, and a change made by other means than this
    // register is seen as well.
    reg.Cachable = gg::cache_mode::NoCache;
    return reg;
}

// The link is only a name, so the register may be appended after the feature. Callers rely on this
// when they declare the feature first and its register next.
template <typename Node>
Node& add_feature_linked(Builder& builder, std::string name, std::string register_name)
{
    Node& node = builder.add_new_node<Node>(std::move(name));
    node.Value.set_link(std::move(register_name));
    return node;
}

// The entry value is the position in `names`: for "A", "B", "C" the values are 0, 1 and 2.
// Reordering the names therefore changes what a register value means. Without display names an
// empty text is passed on.
void add_entries(gg::Enumeration& node, std::span<const std::string_view> names, bool display_names)
{
    for (std::size_t value = 0; value < names.size(); ++value)
        gg::add_enum_entry(node, std::string(names[value]), display_names ? std::string(names[value]) : std::string(),
                           static_cast<int64_t>(value));
}

// Nodes 1 to 47: constants, BoolA with what it locks and makes available, and the access-denied registers.
void add_constant_features(Builder& builder, RemoteDevicePort& port)
{
    // The value fits its own limits: counted from the minimum in steps of 2, 14 is the third valid
    // value after 10 and 12.
    auto& integer = builder.add_new_node<gg::Integer>("IntegerValue14Min10Max20Inc2");
    integer.Value = 14;
    integer.Min = 10;
    integer.Max = 20;
    integer.Inc = 2;
    add_feature_linked<gg::Boolean>(builder, "BoolA", "BoolARegister");
    add_flag_register(builder, "BoolARegister", port.test_bool_a);
    // This node and the next follow BoolA in opposite directions: setting BoolA locks this one and
    // makes the next one available. Both have literal values, so only the access mode changes.
    auto& locked = builder.add_new_node<gg::Integer>("IntegerLockedByBoolA");
    locked.Value = 0;
    locked.pIsLocked = "BoolA";
    auto& available = builder.add_new_node<gg::Integer>("IntegerAvailableByBoolA");
    available.Value = 0;
    available.pIsAvailable = "BoolA";
    // Serves as the constant that the pIsImplemented links of FloatNotImplemented and
    // IntegerNotImplemented name. Renaming it would break both tables.
    builder.add_new_node<gg::Boolean>("False").Value = false;
    // Neither this register nor the float one below has a setter, and their getters return the
    // error without storing a value. They are the link targets of the AllAccessDenied nodes.
    builder.add_reg_rw("IntegerReadAccessDenied",
                       ScalarGetter<uint32_t>([](uint32_t&) { return Error(GenTL::GC_ERR_ACCESS_DENIED); }));
    builder.add_reg_rw("FloatReadAccessDenied",
                       ScalarGetter<float>([](float&) { return Error(GenTL::GC_ERR_ACCESS_DENIED); }));

    add_constants(builder, float_constants);
    // Value, limits and increment share the failing register, so a consumer that asks only for the
    // minimum gets the error too.
    auto& float_denied = builder.add_new_node<gg::Float>("FloatAllAccessDenied");
    for (auto* field : {&float_denied.Value, &float_denied.Min, &float_denied.Max, &float_denied.Inc})
        field->set_link("FloatReadAccessDenied");
    builder.add_new_node<gg::Float>("FloatNoDefault").Value = 0.0;

    add_constants(builder, integer_constants);
    // The integer twin of FloatAllAccessDenied, with the same four fields linked to the 32-bit
    // failing register.
    auto& integer_denied = builder.add_new_node<gg::Integer>("IntegerAllAccessDenied");
    for (auto* field : {&integer_denied.Value, &integer_denied.Min, &integer_denied.Max, &integer_denied.Inc})
        field->set_link("IntegerReadAccessDenied");
    builder.add_new_node<gg::Integer>("IntegerNoDefault").Value = 0;

    auto& primes = builder.add_new_node<gg::Integer>("IntegerPrimes");
    primes.Value = 2;
    primes.Min = 0;
    primes.Max = 100;
    primes.ValidValueSet.assign(primes_below_100.begin(), primes_below_100.end());
    // Linked to the integer feature and not to a register, so it takes its value from
    // IntegerPrimes and reads 2 at first. Its limits are its own literals and have to be kept
    // equal to those of the integer by hand.
    auto& float_primes = add_feature_linked<gg::Float>(builder, "FloatPrimes", "IntegerPrimes");
    float_primes.Min = 0.0;
    float_primes.Max = 100.0;
    auto& wide = builder.add_new_node<gg::Integer>("Integer64");
    wide.Value = 0;
    // The range covers the whole 64-bit type, so Max minus Min does not fit in an int64_t. Steps
    // of 4 from the minimum reach multiples of 4, and the largest valid value is therefore Max -
    // 3.
    wide.Min = std::numeric_limits<int64_t>::min();
    wide.Max = std::numeric_limits<int64_t>::max();
    wide.Inc = 4;
    wide.Representation = gg::int_representation::Linear;
}

// A getter that fails with -1005 while TestReadsFail is set and supplies `value` otherwise.
template <typename T>
ScalarGetter<T> fails_while_flagged(const std::atomic<bool>& reads_fail, T value)
{
    // The flag is captured by reference and read at each call, while the value is copied into the
    // getter. Setting the flag later thus affects getters that already exist. On failure `out`
    // keeps what it held.
    return [&reads_fail, value](T& out) {
        if (reads_fail.load())
            return Error(GenTL::GC_ERR_ACCESS_DENIED);
        out = value;
        return Error{};
    };
}

// A setter that accepts only zero and stores nothing.
template <typename T>
ScalarSetter<T> accepts_only_zero()
{
    // T{} is 0, 0.0 or false, so writing false to BoolWriteWillFail succeeds and writing true
    // returns GC_ERR_INVALID_VALUE. Paired with reads_zero, the one accepted value is also the one
    // that is read back.
    return [](T value) { return value == T{} ? Error{} : Error(GenTL::GC_ERR_INVALID_VALUE); };
}

// Supplies the read side of registers whose interest lies in the write, so that a consumer can
// still read them.
template <typename T>
ScalarGetter<T> reads_zero()
{
    return [](T& value) {
        value = T{};
        return Error{};
    };
}

// Joins the feature to a register named after it, IntReadCanFail to IntReadCanFailRegister for
// example. It does not make that register: the caller must add it under exactly this name.
template <typename Node>
Node& add_can_fail_feature(Builder& builder, std::string name)
{
    // `name` is copied and not moved, because the second argument in the same call is built from
    // it and the order of evaluation is not fixed.
    Node& node = add_feature_linked<Node>(builder, name, name + "Register");
    // Toggling TestReadsFail drops the cached value. Otherwise a value read earlier could still be
    // served after the flag is set, and the failure would stay hidden.
    node.pInvalidator.emplace_back("TestReadsFail");
    return node;
}

// Nodes 48 to 69: reads that fail while TestReadsFail is set, writes that fail, polled values.
void add_failing_features(Builder& builder, RemoteDevicePort& port)
{
    const auto& reads_fail = port.test_reads_fail;
    // The switch has a flag register of its own that does not consult the flag for failure, so it
    // can still be read and cleared while the other reads fail.
    add_feature_linked<gg::Boolean>(builder, "TestReadsFail", "ReadsFailRegister");
    add_flag_register(builder, "ReadsFailRegister", port.test_reads_fail);

    add_can_fail_feature<gg::Integer>(builder, "IntReadCanFail");
    builder.add_reg_rw("IntReadCanFailRegister", fails_while_flagged<uint32_t>(reads_fail, 42));
    add_can_fail_feature<gg::Float>(builder, "FloatReadCanFail");
    builder.add_reg_rw("FloatReadCanFailRegister", fails_while_flagged<float>(reads_fail, 3.14f));
    add_can_fail_feature<gg::Boolean>(builder, "BoolReadCanFail");
    builder.add_reg_rw("BoolReadCanFailRegister", fails_while_flagged<bool>(reads_fail, true));
    static constexpr std::array<std::string_view, 3> abc{"A", "B", "C"};
    add_entries(add_can_fail_feature<gg::Enumeration>(builder, "EnumReadCanFail"), abc, false);
    // The value 1 selects the second entry, so a successful read gives "B".
    builder.add_reg_rw("EnumReadCanFailRegister", fails_while_flagged<uint32_t>(reads_fail, 1));
    add_can_fail_feature<gg::String>(builder, "StringReadCanFail");
    builder.add_string_reg("StringReadCanFailRegister", 16, [&reads_fail](char* buffer, size_t size) {
        if (reads_fail.load())
            return Error(GenTL::GC_ERR_ACCESS_DENIED);
        // The length of 4 takes in the literal's terminator.
        return copy_text(std::string_view("ABC", 4), buffer, size);
    });

    add_feature_linked<gg::Integer>(builder, "IntWriteWillFail", "IntWriteWillFailRegister");
    // The three WriteWillFail registers share this pair of callbacks and differ only in type.
    builder.add_reg_rw("IntWriteWillFailRegister", reads_zero<uint32_t>(), accepts_only_zero<uint32_t>());
    add_feature_linked<gg::Float>(builder, "FloatWriteWillFail", "FloatWriteWillFailRegister");
    builder.add_reg_rw("FloatWriteWillFailRegister", reads_zero<float>(), accepts_only_zero<float>());
    add_feature_linked<gg::Boolean>(builder, "BoolWriteWillFail", "BoolWriteWillFailRegister");
    builder.add_reg_rw("BoolWriteWillFailRegister", reads_zero<bool>(), accepts_only_zero<bool>());

    for (const auto& [feature, interval] : {std::pair{"PollInterval100", 100u}, std::pair{"PollInterval1000", 1000u}}) {
        const std::string register_name = std::string(feature) + "Register";
        builder
            .add_reg_rw(register_name, ScalarGetter<int64_t>([](int64_t& value) {
                            // The value changes on each read, so a consumer sees a new number
                            // whenever the polling interval expires.
                            value = next_polled_value();
                            return Error{};
                        }))
            .PollingTime = interval;
        add_feature_linked<gg::Integer>(builder, feature, register_name);
    }
}

// The names assigned here belong to features that the two groups before it have declared.
// AsyncCommand and Register9 are added to the category later, when their own nodes are made.
void add_test_category(Builder& builder)
{
    auto& category = builder.add_new_node<gg::Category>(test_category);
    category.pFeature.assign(test_category_features.begin(), test_category_features.end());
    builder.add_to_category(test_category, "Root", true);
}

gg::Boolean& add_new_boolean(Builder& builder, std::string name, std::string register_name)
{
    return add_feature_linked<gg::Boolean>(builder, std::move(name), std::move(register_name));
}

// Executing the command writes CommandValue, here 1, to the linked register.
gg::Command& add_command_node(Builder& builder, std::string name, std::string register_name)
{
    auto& command = add_feature_linked<gg::Command>(builder, std::move(name), std::move(register_name));
    command.CommandValue = 1;
    return command;
}

// Nodes 71 to 84: access-denied booleans, Boolean defaults, the failing command and the counter.
void add_command_features(Builder& builder, RemoteDevicePort& port)
{
    // The link and the register have to spell this name identically, since the name is all that
    // connects them.
    add_new_boolean(builder, "BoolReadAccessDenied", "BoolReadAccessDeniedRegisger");
    // Only the read fails. A write is accepted and its value dropped, the reverse of
    // BoolWriteAccessDenied below.
    builder.add_reg_rw("BoolReadAccessDeniedRegisger", ScalarGetter<bool>([](bool&) { return read_always_fails(); }),
                       ScalarSetter<bool>([](bool) { return Error{}; }));
    add_new_boolean(builder, "BoolWriteAccessDenied", "BoolWriteAccessDeniedRegister");
    builder.add_reg_rw("BoolWriteAccessDeniedRegister", reads_zero<bool>(),
                       ScalarSetter<bool>([](bool) { return write_always_fails(); }));
    for (const char* name : {"BoolNoDefault", "BoolDefaultTrue", "BoolDefaultAccessDenied"})
        builder.add_new_node<gg::Boolean>(name).Value = false;

    add_command_node(builder, "CommandAlwaysFails", "CommandAlwaysFailsRegister");
    builder.add_command_reg("CommandAlwaysFailsRegister",
                            [] { return Error(GenTL::GC_ERR_ACCESS_DENIED, "This command always fails"); });
    // One counter in the port is shared by the real command, the pseudo command and the Counter
    // register, so either way of counting shows in the same value.
    auto& counter = port.test_counter;
    add_command_node(builder, "IncrementCounter", "IncrementCounterRegister");
    builder.add_command_reg("IncrementCounterRegister", [&counter] {
        counter.fetch_add(1);
        return Error{};
    });
    static constexpr std::array<std::string_view, 2> pseudo_command{"Off", "Once"};
    add_entries(add_feature_linked<gg::Enumeration>(builder, "IncrementPseudoCommand", "PseudoCommandRegister"),
                pseudo_command, false);
    // Writing "Once" (1) adds one to the counter, and writing "Off" (0) succeeds without effect.
    // Since the register reads zero, the enumeration shows "Off" again after each use, as a
    // self-resetting switch does.
    builder.add_reg_rw("PseudoCommandRegister", reads_zero<int64_t>(), ScalarSetter<int64_t>([&counter](int64_t value) {
                           if (value == 1)
                               counter.fetch_add(1);
                           return Error{};
                       }));
    auto& counter_reg = builder.add_reg_rw("Counter", ScalarGetter<int64_t>([&counter](int64_t& value) {
                                               value = counter.load();
                                               return Error{};
                                           }));
    // Without these invalidators a consumer could keep showing a cached count after running either
    // command.
    counter_reg.pInvalidator = {"IncrementCounter", "IncrementPseudoCommand"};
}

void add_async_command(Builder& builder, const remote_feature_context& context)
{
    // The event id is set on the node here, while the register further down supplies the busy
    // state and the start.
    add_command_node(builder, "AsyncCommand", "AsyncCommandRegister").EventID = async_command_done_event;
    builder.add_to_category("AsyncCommand", test_category, true);
    auto& port = context.port;
    builder.add_reg_rw("AsyncCommandRegister", ScalarGetter<bool>([&port](bool& value) {
                           // A command counts as running while its register reads back the
                           // CommandValue. True reads as 1 and means still busy, false reads as 0
                           // and means done.
                           value = port.async_command_busy.load(std::memory_order_acquire);
                           return Error{};
                       }),
                       // Any written value starts the command.
                       ScalarSetter<bool>([&port, &device = context.device](bool) {
                           // The error from start goes back to the writer. The callback handed to
                           // start captures only the device, by reference, and nothing from the
                           // setter's own frame, so it can run after the write has returned as
                           // long as the device exists.
                           return port.async_command.start(
                               [&device] { device.fire_device_event(async_command_done_event); });
                       }));
}

// Nodes 87 to 96: strings, enumerations and the raw 9-byte register.
void add_string_and_enum_features(Builder& builder, RemoteDevicePort& port)
{
    builder.add_string_reg("StringRead0123456789", 16, [](char* buffer, size_t size) {
        // The length of 11 is ten digits and the terminator, which leaves 5 zero bytes in the
        // 16-byte register.
        return copy_text(std::string_view("0123456789", 11), buffer, size);
    });
    builder.add_string_reg("StringReadAccessDenied", 16, [](char*, size_t) { return read_always_fails(); });
    // Writes succeed but are not kept, so the register still reads as an empty text afterwards.
    builder.add_string_reg("StringMaximumSize128", 128, empty_text, [](const char*, size_t) { return Error{}; });
    builder.add_string_reg("StringWriteAccessDenied", 16, empty_text,
                           [](const char*, size_t) { return write_always_fails(); });

    auto& alphabet = builder.add_new_node<gg::Enumeration>("EnumAlphabet");
    alphabet.Value = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        // The value is the letter's distance from 'A': "NodeC" is shown as "C" and has the value
        // 2. The node starts at 0, which is "NodeA".
        auto& entry = gg::add_enum_entry(alphabet, std::string("Node") + letter, std::string(1, letter), letter - 'A');
        entry.ToolTip = std::string("ToolTip") + letter;
        entry.Description = std::string("Description") + letter;
    }

    static constexpr std::array<std::string_view, 2> xy{"X", "Y"};
    add_entries(add_feature_linked<gg::Enumeration>(builder, "EnumReadAccessDenied", "EnumReadAccessDeniedRegister"),
                xy, true);
    // The read is refused and the write accepted but dropped. EnumWriteAccessDenied reverses this:
    // it reads 0, the entry "X", and refuses writes.
    builder.add_reg_rw("EnumReadAccessDeniedRegister",
                       ScalarGetter<uint32_t>([](uint32_t&) { return read_always_fails(); }),
                       ScalarSetter<uint32_t>([](uint32_t) { return Error{}; }));
    add_entries(add_feature_linked<gg::Enumeration>(builder, "EnumWriteAccessDenied", "EnumWriteAccessDeniedRegister"),
                xy, true);
    builder.add_reg_rw("EnumWriteAccessDeniedRegister", reads_zero<uint32_t>(),
                       ScalarSetter<uint32_t>([](uint32_t) { return write_always_fails(); }));

    // The register takes its length from the port's array, so the two cannot drift apart.
    builder.add_span_reg(
        "Register9", port.test_register9.size(),
        [&port](std::span<std::byte> bytes) {
            // The bytes cannot be loaded as one atomic value. The mutex, which the writer below
            // takes too, keeps a read from mixing old and new bytes.
            std::lock_guard lock(port.test_register9_mutex);
            std::memcpy(bytes.data(), port.test_register9.data(), std::min(bytes.size(), port.test_register9.size()));
            return Error{};
        },
        [&port](std::span<const std::byte> bytes) {
            std::lock_guard lock(port.test_register9_mutex);
            // The copy is bounded by the shorter side. A write of 4 bytes replaces bytes 0 to 3
            // and leaves the rest as they were.
            std::memcpy(port.test_register9.data(), bytes.data(), std::min(bytes.size(), port.test_register9.size()));
            return Error{};
        });
    builder.add_to_category("Register9", test_category, true);
}

} // namespace

// The call order sets the node numbers: 47 nodes from the constants, 22 from the failing features,
// then the category as number 70. The commands take 71 to 84, the asynchronous command and its
// register 85 and 86, and the last group ends at 96. A node added in the middle shifts those
// behind it.
void features::declare_test_features(Builder& builder, const remote_feature_context& context)
{
    RemoteDevicePort& port = context.port;
    add_constant_features(builder, port);
    add_failing_features(builder, port);
    add_test_category(builder);
    add_command_features(builder, port);
    add_async_command(builder, context);
    add_string_and_enum_features(builder, port);
}

} // namespace VirtualCamera
