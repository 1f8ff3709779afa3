/*
 * Checks the writers that answer info queries through a type, a buffer and a size pointer. A null
 * buffer asks only for the size; with a buffer, size holds its capacity on the way in and the
 * bytes of the value on the way out. Several tests reuse the size from one call as the capacity
 * for the next, so their calls depend on their order.
 */
#include "gentl_producer/InfoWriters.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace GenTL;

TEST(InfoWriterTest, StringSizeProtocol)
{
    INFO_DATATYPE type = 0;
    size_t size = 0;
    ASSERT_TRUE(write_info_string(&type, nullptr, &size, "hello").ok());
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
    EXPECT_EQ(size, 6u);

    char buffer[100];
    std::memset(buffer, 'x', sizeof buffer);
    // Room for the five letters but not for the NUL. The writer refuses without touching the
    // buffer and reports the 6 bytes it needs.
    size = 5;
    const Error small = write_info_string(&type, buffer, &size, "hello");
    EXPECT_EQ(small.code(), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(small.message(), "");
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(buffer[0], 'x');

    size = sizeof buffer;
    ASSERT_TRUE(write_info_string(&type, buffer, &size, "hello").ok());
    EXPECT_STREQ(buffer, "hello");
    // The whole rest of the buffer is zeroed, not just the byte after the text; the 'x' filling
    // above makes any byte left out visible.
    for (size_t i = 5; i < sizeof buffer; ++i)
        ASSERT_EQ(buffer[i], 0) << i;
}

TEST(InfoWriterTest, FixedSizeValues)
{
    INFO_DATATYPE type = 0;
    int32_t value = 0;
    size_t size = 8;
    ASSERT_TRUE(write_info_int32(&type, &value, &size, -7).ok());
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(value, -7);

    // One byte short for an int32_t: nothing is written, so value keeps -7 from the call before.
    // Unlike the string writer, this one gives a message.
    size = 3;
    const Error small = write_info_int32(&type, &value, &size, 9);
    EXPECT_EQ(small.code(), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(small.message(), "Buffer too small");
    EXPECT_EQ(value, -7);

    size_t three[3] = {};
    size = sizeof three;
    ASSERT_TRUE(write_info_sizet3(&type, three, &size, {1, 2, 3}).ok());
    EXPECT_EQ(type, INFO_DATATYPE_HCY_SIZET3);
    EXPECT_EQ(size, 3 * sizeof(size_t));
    EXPECT_EQ(three[2], 3u);
}

TEST(InfoWriterTest, NullPointersAreNamedAndTypeIsSetFirst)
{
    INFO_DATATYPE type = 0;
    size_t size = 0;
    EXPECT_EQ(write_info_uint64(nullptr, nullptr, &size, 1).message(), "piType == nullptr");
    EXPECT_EQ(write_info_uint64(&type, nullptr, nullptr, 1).message(), "piSize == nullptr");
    // The type was set although the call failed on the null size: this writer fills in the type
    // before it checks piSize.
    EXPECT_EQ(type, INFO_DATATYPE_UINT64);
    EXPECT_EQ(write_info_buffer(nullptr, nullptr, nullptr, "ab", 2).message(), "piType == nullptr");
    // Clears the value left by the uint64 query. write_info_buffer checks both pointers before it
    // sets the type, so the type must still be 0 after the failure.
    type = 0;
    EXPECT_EQ(write_info_buffer(&type, nullptr, nullptr, "ab", 2).message(), "piSize == nullptr");
    EXPECT_EQ(type, 0);
    EXPECT_EQ(write_string_value(nullptr, nullptr, "x").message(), "piSize == nullptr");
}

TEST(InfoWriterTest, Bool8AcceptsZeroSizedBuffer)
{
    INFO_DATATYPE type = 0;
    uint8_t byte = 0x55;
    // A size of 0 with a real buffer counts as a size query: the call succeeds, leaves the byte
    // alone and sets size to 1. The second call passes that 1 as its capacity and gets the value.
    size_t size = 0;
    ASSERT_TRUE(write_info_bool8(&type, &byte, &size, true).ok());
    EXPECT_EQ(byte, 0x55);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(type, INFO_DATATYPE_BOOL8);
    ASSERT_TRUE(write_info_bool8(&type, &byte, &size, true).ok());
    EXPECT_EQ(byte, 1);
}

TEST(InfoWriterTest, BufferCopiesOrRefuses)
{
    INFO_DATATYPE type = 0;
    unsigned char out[4] = {};
    // Raw bytes carry no NUL, so "abcd" needs exactly 4. The refusal stores that 4 in size, and
    // the repeated call then fits.
    size_t size = 3;
    EXPECT_EQ(write_info_buffer(&type, out, &size, "abcd", 4).code(), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 4u);
    ASSERT_TRUE(write_info_buffer(&type, out, &size, "abcd", 4).ok());
    EXPECT_EQ(std::memcmp(out, "abcd", 4), 0);
    EXPECT_EQ(type, INFO_DATATYPE_BUFFER);
}

} // namespace
