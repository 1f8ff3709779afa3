/*
 * Checks ReadWriteSpan, which serves a register of a given maximum length through functions that
 * work on byte spans. Reads may start at an offset, though the getter always fills from the first
 * byte; writes have to start at the first byte. The getter here records the size of each span it
 * is asked for, which shows both how much was requested and whether a refused read reached it.
 */
#include "util/ReadWriteSpan.h"

#include <gtest/gtest.h>

#include <numeric>

namespace GenTL::Producer::Util {
namespace {

// A 16-byte register whose byte i holds the value i.
struct CountingBytes {
    // A pointer, so the list stays with the test and the const call operator can still append to
    // it.
    std::vector<size_t>* requested;
    Error operator()(std::span<std::byte> bytes) const
    {
        requested->push_back(bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::byte(i);
        return {};
    }
};

// Builds the expected bytes: counting_from(8, 8) gives 8 to 15.
std::vector<std::byte> counting_from(uint8_t first, size_t count)
{
    std::vector<std::byte> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = std::byte(first + i);
    return bytes;
}

// The expected bytes count for successful reads alone; the other cases leave them empty.
struct SpanReadCase {
    const char* name;
    uint64_t max_length;
    uint64_t offset;
    size_t size;
    GC_ERROR code;
    std::vector<std::byte> bytes;
};

class SpanRegisterRead : public ::testing::TestWithParam<SpanReadCase> {};

// A refused read has to stop before the getter, so nothing may have been requested.
TEST_P(SpanRegisterRead, ServesTheBytesAtTheOffset)
{
    const SpanReadCase& c = GetParam();
    std::vector<size_t> requested;
    const ReadWriteSpan entry(c.max_length, CountingBytes{&requested}, {});
    std::vector<std::byte> buffer(c.size);
    size_t size = c.size;
    ASSERT_EQ(entry.read(c.offset, buffer.data(), size).code(), c.code);
    if (c.code == GC_ERR_SUCCESS) {
        EXPECT_EQ(buffer, c.bytes);
        EXPECT_EQ(size, c.size);
    } else {
        EXPECT_TRUE(requested.empty());
    }
}

// Two kinds of overrun are told apart. 7 bytes at offset 0 are more than the whole register of 6
// holds, so the buffer size is at fault; 8 bytes would fit into 16, but from offset 10 they end at
// 18, so the address is.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpanRegisterRead,
    ::testing::Values(SpanReadCase{"whole", 6, 0, 6, GC_ERR_SUCCESS, counting_from(0, 6)},
                      SpanReadCase{"larger_than_register", 6, 0, 7, GC_ERR_BUFFER_TOO_SMALL, {}},
                      SpanReadCase{"second_word", 16, 8, 8, GC_ERR_SUCCESS, counting_from(8, 8)},
                      SpanReadCase{"inside", 16, 3, 2, GC_ERR_SUCCESS, counting_from(3, 2)},
                      SpanReadCase{"runs_past_register", 16, 10, 8, GC_ERR_INVALID_ADDRESS, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The span reaches from the first byte to the end of the read: 0 + 6 = 6, then 8 + 4 = 12, of
// which the last 4 go to the caller.
TEST(SpanRegister, TheGetterIsAskedForTheLeadingBytesUpToTheEndOfTheRead)
{
    std::vector<size_t> requested;
    const ReadWriteSpan entry(16, CountingBytes{&requested}, {});
    std::vector<std::byte> buffer(8);
    size_t size = 6;
    ASSERT_TRUE(entry.read(0, buffer.data(), size).ok());
    size = 4;
    ASSERT_TRUE(entry.read(8, buffer.data(), size).ok());
    EXPECT_EQ(requested, (std::vector<size_t>{6, 12}));
}

// 2 bytes at offset 2 would fit into the 6 and are refused all the same. Of the four writes one
// reaches the setter, with the bytes 40 to 45.
TEST(SpanRegister, WritesStartAtTheFirstByte)
{
    std::vector<std::vector<std::byte>> received;
    const ReadWriteSpan entry(6, {}, [&](std::span<const std::byte> bytes) {
        received.emplace_back(bytes.begin(), bytes.end());
        return Error{};
    });
    const auto written = counting_from(40, 7);

    struct Case {
        uint64_t offset;
        size_t size;
        GC_ERROR code;
    };
    for (const Case c : {Case{0, 6, GC_ERR_SUCCESS}, Case{0, 7, GC_ERR_BUFFER_TOO_SMALL},
                         Case{2, 2, GC_ERR_INVALID_ADDRESS}, Case{4, 4, GC_ERR_INVALID_ADDRESS}}) {
        size_t size = c.size;
        EXPECT_EQ(entry.write(c.offset, written.data(), size).code(), c.code) << c.offset << "/" << c.size;
    }
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], counting_from(40, 6));
}

// 7 bytes are too many for the register, but the missing function is reported first.
TEST(SpanRegister, MissingFunctionsDenyWhateverTheSize)
{
    const ReadWriteSpan entry(6, {}, {});
    std::vector<std::byte> buffer(7);
    for (size_t requested : {size_t{6}, size_t{7}}) {
        size_t size = requested;
        EXPECT_EQ(entry.read(0, buffer.data(), size).code(), GC_ERR_ACCESS_DENIED);
        EXPECT_EQ(entry.write(0, buffer.data(), size).code(), GC_ERR_ACCESS_DENIED);
    }
}

// After the failed read the buffer still holds 0x55, so the caller's bytes are left alone when the
// getter reports an error.
TEST(SpanRegister, FunctionErrorsPassThrough)
{
    const ReadWriteSpan entry(
        16, [](std::span<std::byte>) { return Error(GC_ERR_NO_DATA, "empty"); },
        [](std::span<const std::byte>) { return Error(GC_ERR_INVALID_VALUE, "bad"); });
    std::vector<std::byte> buffer(4, std::byte{0x55});
    size_t size = 4;
    const Error read = entry.read(4, buffer.data(), size);
    EXPECT_EQ(read.code(), GC_ERR_NO_DATA);
    EXPECT_EQ(read.message(), "empty");
    EXPECT_EQ(buffer, std::vector<std::byte>(4, std::byte{0x55}));
    const Error write = entry.write(0, buffer.data(), size);
    EXPECT_EQ(write.code(), GC_ERR_INVALID_VALUE);
    EXPECT_EQ(write.message(), "bad");
}

} // namespace
} // namespace GenTL::Producer::Util
