/*
 * Tests the two entries behind scalar registers: ValueRef, which works on a variable, and
 * ReadWrite, which goes through a getter and a setter. The typed tests run the same checks for
 * seven types, writing a sample value as raw bytes and comparing what arrives and what is read
 * back. The rest covers what does not depend on the type: how bytes become a Boolean, and what
 * happens to data when a function fails.
 */
#include "RegisterBytes.h"
#include "util/ReadWrite.h"
#include "util/ValueRef.h"

#include <gtest/gtest.h>

#include <optional>

namespace GenTL::Producer::Util {
namespace {

using Testing::bytes_of_value;

// The integer samples sit near the limits, so their high bytes count too: for int32_t, min + 7 is
// 0x80000007. The type bool is handled first because it counts as unsigned and would otherwise
// reach the last branch. -1234.5 is exact in float as well as in double.
template <typename T>
T sample_value()
{
    if constexpr (std::is_same_v<T, bool>)
        return true;
    else if constexpr (std::is_floating_point_v<T>)
        return T(-1234.5);
    else if constexpr (std::is_signed_v<T>)
        return std::numeric_limits<T>::min() + 7;
    else
        return std::numeric_limits<T>::max() - 7;
}

template <typename T>
class ScalarEntryTest : public ::testing::Test {};

using ScalarTypes = ::testing::Types<int32_t, uint32_t, float, double, int64_t, uint64_t, bool>;
TYPED_TEST_SUITE(ScalarEntryTest, ScalarTypes);

// The hook runs after a write but not after a read, so the count stays at 1 to the end.
TYPED_TEST(ScalarEntryTest, ValueRefCarriesTheValueLittleEndianInItsWidth)
{
    using T = TypeParam;
    T variable{};
    int writes = 0;
    const ValueRef<T> entry(&variable, [&] { ++writes; });

    auto written = bytes_of_value(sample_value<T>());
    size_t size = written.size();
    ASSERT_EQ(entry.write(0, written.data(), size).code(), GC_ERR_SUCCESS);
    EXPECT_EQ(variable, sample_value<T>());
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(size, register_width<T>);

    std::vector<std::byte> read(register_width<T>);
    ASSERT_EQ(entry.read(0, read.data(), size).code(), GC_ERR_SUCCESS);
    EXPECT_EQ(read, written);
    EXPECT_EQ(writes, 1);
}

TYPED_TEST(ScalarEntryTest, ReadWriteHandsTheValueToItsFunctions)
{
    using T = TypeParam;
    // Empty until the setter runs, which tells a setter that was not called from one that received
    // a zero value.
    std::optional<T> received;
    const ReadWrite<T> entry(
        [](T& value) {
            value = sample_value<T>();
            return Error{};
        },
        [&](T value) {
            received = value;
            return Error{};
        });

    std::vector<std::byte> read(register_width<T>);
    size_t size = read.size();
    ASSERT_EQ(entry.read(0, read.data(), size).code(), GC_ERR_SUCCESS);
    EXPECT_EQ(read, bytes_of_value(sample_value<T>()));

    ASSERT_EQ(entry.write(0, read.data(), size).code(), GC_ERR_SUCCESS);
    EXPECT_EQ(received, sample_value<T>());
}

// The size is the right one here, so the denial can come from the missing function alone.
TYPED_TEST(ScalarEntryTest, ReadWriteWithoutAFunctionDeniesThatDirection)
{
    using T = TypeParam;
    const ReadWrite<T> entry({}, {});
    std::vector<std::byte> buffer(register_width<T>);
    size_t size = buffer.size();
    EXPECT_EQ(entry.read(0, buffer.data(), size).code(), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(entry.write(0, buffer.data(), size).code(), GC_ERR_ACCESS_DENIED);
}

// The three cases are one byte too many, the right size shifted by one, and no bytes at all. Both
// entries have their functions or variable, so the refusal is about the access itself.
TYPED_TEST(ScalarEntryTest, AnAccessOtherThanTheWholeValueIsRefused)
{
    using T = TypeParam;
    T variable{};
    const ValueRef<T> value_ref(&variable, {});
    const ReadWrite<T> read_write([](T&) { return Error{}; }, [](T) { return Error{}; });
    std::vector<std::byte> buffer(16);

    struct Case {
        uint64_t offset;
        size_t size;
    };
    for (const Case c : {Case{0, register_width<T> + 1}, Case{1, register_width<T>}, Case{0, 0}}) {
        // The casts give the list one element type, and both entries are called through the common
        // base.
        for (const RegisterMapEntry* entry : {static_cast<const RegisterMapEntry*>(&value_ref),
                                              static_cast<const RegisterMapEntry*>(&read_write)}) {
            size_t size = c.size;
            EXPECT_EQ(entry->read(c.offset, buffer.data(), size).code(), GC_ERR_INVALID_PARAMETER);
            EXPECT_EQ(entry->write(c.offset, buffer.data(), size).code(), GC_ERR_INVALID_PARAMETER);
        }
    }
}

// The byte 2 is stored as true and read back as 1, so the original byte is not kept. 0x80 checks
// that the accessor looks at the whole byte and not just its lowest bit.
TEST(BooleanRegister, AnyNonZeroByteMeansTrueAndReadsBackAsOne)
{
    bool variable = false;
    const ValueRef<bool> entry(&variable, {});
    std::byte byte{2};
    size_t size = 1;
    ASSERT_TRUE(entry.write(0, &byte, size).ok());
    ASSERT_TRUE(entry.read(0, &byte, size).ok());
    EXPECT_EQ(byte, std::byte{1});

    std::optional<bool> received;
    const ReadWrite<bool> accessor({}, [&](bool value) {
        received = value;
        return Error{};
    });
    byte = std::byte{0x80};
    ASSERT_TRUE(accessor.write(0, &byte, size).ok());
    EXPECT_EQ(received, true);
}

// The getter sets 7 before it fails, yet the buffer keeps its 0xAA bytes: the value is copied out
// after success and not before.
TEST(ScalarAccessor, AFailingFunctionPassesItsErrorThroughAndDeliversNothing)
{
    const ReadWrite<uint32_t> entry([](uint32_t& value) {
        value = 7;
        return Error(GC_ERR_BUSY, "sensor {} busy", 2);
    },
                                    [](uint32_t) { return Error(GC_ERR_INVALID_VALUE, "too large"); });
    std::vector<std::byte> buffer(4, std::byte{0xAA});
    size_t size = 4;

    const Error read = entry.read(0, buffer.data(), size);
    EXPECT_EQ(read.code(), GC_ERR_BUSY);
    EXPECT_EQ(read.message(), "sensor 2 busy");
    EXPECT_EQ(buffer, std::vector<std::byte>(4, std::byte{0xAA}));

    const Error write = entry.write(0, buffer.data(), size);
    EXPECT_EQ(write.code(), GC_ERR_INVALID_VALUE);
    EXPECT_EQ(write.message(), "too large");
}

} // namespace
} // namespace GenTL::Producer::Util
