/*
 * Checks how ReadWriteWithIndex turns a byte offset into an element index and hands one 8-byte
 * integer to its functions. The fixture array sits behind the getter and setter, so a test can
 * compare the bytes in the buffer with the stored elements. Refused accesses are tried in both
 * directions and have to leave the array as it was.
 */
#include "RegisterBytes.h"
#include "util/ReadWriteWithIndex.h"

#include <gtest/gtest.h>

#include <array>

namespace GenTL::Producer::Util {
namespace {

using Testing::bytes_of_value;

// Both lambdas capture this, so a copy of the struct would still work on the values of the object
// it came from. They index without a check and rely on the entry to refuse index 4 and above.
struct IndexedArray {
    std::array<int64_t, 4> values{10, -20, 30, -40};
    ReadWriteWithIndex entry{
        values.size(),
        [this](uint64_t index, int64_t& value) {
            value = values[index];
            return Error{};
        },
        [this](uint64_t index, int64_t value) {
            values[index] = value;
            return Error{};
        }};
};

struct IndexedCase {
    const char* name;
    uint64_t offset;
    size_t size;
    GC_ERROR code;
    const char* message;
};

class IndexedRegister : public ::testing::TestWithParam<IndexedCase> {};

TEST_P(IndexedRegister, RefusesAccessesOtherThanOneAlignedElement)
{
    const IndexedCase& c = GetParam();
    IndexedArray array;
    std::vector<std::byte> buffer(16);
    for (bool reading : {true, false}) {
        size_t size = c.size;
        const Error error =
            reading ? array.entry.read(c.offset, buffer.data(), size) : array.entry.write(c.offset, buffer.data(), size);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(error.message(), c.message);
    }
    EXPECT_EQ(array.values, (std::array<int64_t, 4>{10, -20, 30, -40}));
}

// Offset 12 is no multiple of 8, while 32 is: 32 / 8 = 4, one past the last index 3. That is why
// the two report different codes.
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexedRegister,
    ::testing::Values(
        IndexedCase{"short", 0, 4, GC_ERR_INVALID_PARAMETER,
                    "Integer register of size 8 does not support any other read length."},
        IndexedCase{"misaligned", 12, 8, GC_ERR_INVALID_ADDRESS,
                    "Integer register of size 8 does not support any other alignment then 8."},
        IndexedCase{"past_last", 32, 8, GC_ERR_INVALID_PARAMETER, "Index 4 requested of Integer register with size == 4."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IndexedRegisterAccess, EachAlignedWordReachesItsElement)
{
    IndexedArray array;
    std::vector<std::byte> buffer(8);
    size_t size = 8;
    // 24 / 8 = 3 selects the last element, and the write at 8 below selects element 1.
    ASSERT_TRUE(array.entry.read(24, buffer.data(), size).ok());
    EXPECT_EQ(buffer, bytes_of_value(int64_t{-40}));

    auto written = bytes_of_value(int64_t{77});
    ASSERT_TRUE(array.entry.write(8, written.data(), size).ok());
    EXPECT_EQ(array.values, (std::array<int64_t, 4>{10, 77, 30, -40}));
}

TEST(IndexedRegisterAccess, MissingFunctionsDenyWithTheirMessages)
{
    const ReadWriteWithIndex entry(4, {}, {});
    std::vector<std::byte> buffer(8);
    size_t size = 3; // the missing function is reported before the size
    const Error read = entry.read(0, buffer.data(), size);
    EXPECT_EQ(read.code(), GC_ERR_ACCESS_DENIED);
    // Each message names the direction that a register lacking the function would still have.
    EXPECT_EQ(read.message(), "WriteOnly register");
    const Error write = entry.write(0, buffer.data(), size);
    EXPECT_EQ(write.code(), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(write.message(), "ReadOnly register");
}

} // namespace
} // namespace GenTL::Producer::Util
