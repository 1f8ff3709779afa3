/*
 * Shows that reading and writing scalar registers through a RegisterMap does no heap allocation,
 * neither when an access succeeds nor when it is refused. The tests take the allocation counter
 * before and after the accesses and compare the difference. A second test provokes an allocation
 * on purpose, without which a count of zero would prove little.
 */
#include "TestAllocator.h"

#include "util/RegisterMap.h"

#include <genicam_gen/node_kinds.h>

#include <gtest/gtest.h>

namespace GenTL::Producer::Util {
namespace {

constexpr uint64_t start = 0x0C120000;

// One register of every scalar kind, bound by reference and through accessors.
struct ScalarPort {
    int32_t i32 = 1;
    uint32_t u32 = 2;
    float f32 = 3;
    double f64 = 4;
    int64_t i64 = 5;
    uint64_t u64 = 6;
    bool flag = true;
    int hook_runs = 0;
    std::vector<genicam_gen::IntReg> nodes;
    RegisterMap map{start};

    // The accessors refer to the variable and the hook captures this, so a ScalarPort has to stay
    // where it was built.
    template <RegisterScalar T>
    void add_both(T& variable)
    {
        map.add_value_ref(nodes.emplace_back("Value"), &variable, [this] { ++hook_runs; });
        map.add_read_write<T>(
            nodes.emplace_back("Accessor"),
            [&variable](T& value) {
                value = variable;
                return Error{};
            },
            [&variable](T value) {
                variable = value;
                return Error{};
            });
    }

    ScalarPort()
    {
        // Seven types with two nodes each make 14. Without the reservation a growing vector would
        // move its nodes and leave the references already handed to the map dangling.
        nodes.reserve(14);
        add_both(i32);
        add_both(u32);
        add_both(f32);
        add_both(f64);
        add_both(i64);
        add_both(u64);
        add_both(flag);
    }
};

TEST(ScalarRegisterAllocation, ReadsAndWritesAllocateNothing)
{
    ScalarPort port;
    const std::vector<RegisterMapRecord> no_records;
    std::byte buffer[8]{};
    size_t failures = 0;
    size_t refused = 0;

    // Failures are summed up in the loop and judged after the second look at the counter, which
    // keeps the test framework's own allocations out of the measurement.
    const size_t before = test_allocator::allocations.load();
    for (const RegisterMapRecord& record : port.map.records()) {
        size_t size = record.length;
        failures += port.map.read(record.address, buffer, size).failed();
        failures += port.map.write(record.address, buffer, size).failed();
        // The refusals of a scalar register are as cheap as its accesses.
        size = record.length + 1;
        refused += port.map.read(record.address, buffer, size).code() == GC_ERR_INVALID_PARAMETER;
        // One byte further on is inside a wider register but in the gap behind a one-byte Boolean,
        // so the error code differs and the check is for failure alone.
        size = record.length;
        refused += port.map.write(record.address + 1, buffer, size).failed();
    }
    const size_t during = test_allocator::allocations.load() - before;

    EXPECT_EQ(failures, 0u);
    EXPECT_EQ(refused, 2 * port.map.records().size());
    // One successful write for each of the seven registers bound by reference; accessors have no
    // hook and refused writes do not run it.
    EXPECT_EQ(port.hook_runs, 7);
    EXPECT_EQ(during, 0u);
}

TEST(ScalarRegisterAllocation, TheCounterSeesAllocations)
{
    RegisterMap map(start);
    std::string text;
    genicam_gen::StringReg node("Text");
    node.Length.set_value(64);
    map.add_value_ref(node, &text);
    // 40 characters exceed the inline buffer of the common std::string implementations, so storing
    // them needs the heap.
    const std::string written(40, 'x');
    size_t size = written.size();

    const size_t before = test_allocator::allocations.load();
    ASSERT_TRUE(map.write(start, written.data(), size).ok());
    EXPECT_GT(test_allocator::allocations.load() - before, 0u);
}

} // namespace
} // namespace GenTL::Producer::Util
