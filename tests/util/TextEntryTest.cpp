/*
 * Checks text registers of fixed length in three forms: ValueRef bound to a string,
 * ReadWriteString with callbacks on raw buffers, and ReadWriteString_func with callbacks on
 * strings. A test builds an entry from a length and its backing value or callbacks, then calls
 * read or write with an offset, a buffer and a size passed by reference, which also reports the
 * bytes handled. All three fill the space behind a short text with zeros. They differ at the
 * limits: a read running over the end is refused by ValueRef and ReadWriteString_func but
 * shortened by ReadWriteString.
 */
#include "RegisterBytes.h"
#include "util/ReadWriteString.h"
#include "util/ReadWriteString_func.h"
#include "util/ValueRef.h"

#include <gtest/gtest.h>

#include <cstring>

namespace GenTL::Producer::Util {
namespace {

using namespace std::string_literals;
using Testing::bytes_of;
using Testing::text_of;

// One read from a 16-byte register holding "abc". For a refused read, bytes stays empty and is not
// compared.
struct TextReadCase {
    const char* name;
    uint64_t offset;
    size_t size;
    GC_ERROR code;
    std::string bytes; // what the buffer holds afterwards, when the read succeeds
};

class TextValueRefRead : public ::testing::TestWithParam<TextReadCase> {};

TEST_P(TextValueRefRead, PadsWithZerosAndRefusesPastTheRegister)
{
    const TextReadCase& c = GetParam();
    std::string text = "abc";
    // The register is 16 bytes long while the text has 3, so the limit checks must go by the
    // register length and not by the text.
    const ValueRef<std::string> entry(16, &text, {});
    // Filled with a non-zero byte, so that a byte the read leaves untouched cannot pass for zero
    // padding.
    std::vector<std::byte> buffer(c.size, std::byte{0xEE});
    size_t size = c.size;
    ASSERT_EQ(entry.read(c.offset, buffer.data(), size).code(), c.code);
    if (c.code == GC_ERR_SUCCESS) {
        EXPECT_EQ(text_of(buffer), c.bytes);
        // The size counts the padding too: "inside" reports 4 although the text supplies only
        // "bc".
        EXPECT_EQ(size, c.size);
    }
}

// "inside" covers positions 1 to 4, which gives b, c and two zeros. "past_text" starts behind the
// text but ends at 8, within the register. The refused reads would end at 20 and 17, past 16.
// Expected values with zeros need the s suffix, since a plain literal would end at its first zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextValueRefRead,
    ::testing::Values(TextReadCase{"whole", 0, 16, GC_ERR_SUCCESS, "abc" + std::string(13, '\0')},
                      TextReadCase{"inside", 1, 4, GC_ERR_SUCCESS, "bc\0\0"s},
                      TextReadCase{"past_text", 5, 3, GC_ERR_SUCCESS, std::string(3, '\0')},
                      TextReadCase{"runs_past_register", 12, 8, GC_ERR_INVALID_ADDRESS, ""},
                      TextReadCase{"larger_than_register", 0, 17, GC_ERR_INVALID_ADDRESS, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// One write to a 16-byte register holding "abc". text_after is the whole string, embedded zeros
// included; after a refused write it is still "abc".
struct TextWriteCase {
    const char* name;
    uint64_t offset;
    std::string written;
    GC_ERROR code;
    std::string text_after;
};

class TextValueRefWrite : public ::testing::TestWithParam<TextWriteCase> {};

TEST_P(TextValueRefWrite, EndsTheTextWhereTheWriteEnds)
{
    const TextWriteCase& c = GetParam();
    std::string text = "abc";
    int writes = 0;
    // The callback counts notifications: one for a successful write, none for a refused one.
    const ValueRef<std::string> entry(16, &text, [&] { ++writes; });
    auto buffer = bytes_of(c.written);
    size_t size = buffer.size();
    ASSERT_EQ(entry.write(c.offset, buffer.data(), size).code(), c.code);
    EXPECT_EQ(text, c.text_after);
    EXPECT_EQ(writes, c.code == GC_ERR_SUCCESS ? 1 : 0);
}

// A write sets the new end of the text. Two bytes at 6 make it 8 long, with zeros at 3 to 5; one
// byte at 1 makes it 2 long and drops the "c". Trailing zeros stay in the string here, unlike with
// ReadWriteString_func. Both refused writes exceed the register but differ in code: 17 bytes at 0
// is an invalid address, 8 bytes at 12 a buffer too small.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextValueRefWrite,
    ::testing::Values(TextWriteCase{"padded_at_start", 0, "xy\0\0"s, GC_ERR_SUCCESS, "xy\0\0"s},
                      TextWriteCase{"past_text_extends_with_zeros", 6, "xy", GC_ERR_SUCCESS, "abc\0\0\0xy"s},
                      TextWriteCase{"inside_cuts_the_rest", 1, "Z", GC_ERR_SUCCESS, "aZ"},
                      TextWriteCase{"larger_than_register", 0, std::string(17, 'q'), GC_ERR_INVALID_ADDRESS, "abc"},
                      TextWriteCase{"runs_past_register", 12, std::string(8, 'q'), GC_ERR_BUFFER_TOO_SMALL, "abc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadOnlyText, ReadsLikeATextAndRefusesWrites)
{
    const std::string text = "document";
    // One byte more than the text, so a whole read of 9 bytes includes a terminating zero.
    const ValueRef<const std::string> entry(text.size() + 1, &text);
    std::vector<std::byte> buffer(text.size() + 1);
    size_t size = buffer.size();
    ASSERT_TRUE(entry.read(0, buffer.data(), size).ok());
    EXPECT_EQ(text_of(buffer), "document\0"s);

    // Writes back the very bytes just read: even a write that would change nothing is denied.
    const Error write = entry.write(0, buffer.data(), size);
    EXPECT_EQ(write.code(), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(write.text(), "Access Denied");
    EXPECT_EQ(text, "document");
}

// A getter that writes "0123456789..." up to the size it is given and remembers how it was called.
struct RecordingStringGetter {
    // Not owned, so the vector must outlive the entry. The log lives outside the getter because
    // the call operator is const.
    std::vector<std::pair<const char*, size_t>>* calls;
    Error operator()(char* buffer, size_t size) const
    {
        calls->emplace_back(buffer, size);
        // The digits repeat after ten, so position 30 holds '0' and 31 holds '1'. No terminator is
        // written: the text fills the whole size given.
        for (size_t i = 0; i < size; ++i)
            buffer[i] = static_cast<char>('0' + i % 10);
        return {};
    }
};

TEST(BufferStringRegister, AWholeReadGoesStraightToTheGetter)
{
    std::vector<std::pair<const char*, size_t>> calls;
    const ReadWriteString entry(32, RecordingStringGetter{&calls}, {});
    std::vector<std::byte> buffer(32);
    size_t size = 32;
    ASSERT_TRUE(entry.read(0, buffer.data(), size).ok());
    ASSERT_EQ(calls.size(), 1u);
    // Equal addresses show that the getter wrote into the caller's buffer, without a copy in
    // between.
    EXPECT_EQ(calls[0].first, reinterpret_cast<const char*>(buffer.data()));
    EXPECT_EQ(calls[0].second, 32u);
    EXPECT_EQ(size, 32u);
}

TEST(BufferStringRegister, AShortTextReadsAsTheTextFollowedByZeros)
{
    const ReadWriteString entry(16, [](char* buffer, size_t) {
        // Four bytes, so the terminator is copied with "abc". The getter returns no length, and
        // the 12 bytes behind the terminator are not its work.
        std::memcpy(buffer, "abc", 4);
        return Error{};
    },
                                {});
    // The '#' filling shows that the zeros behind the text come from the read.
    std::vector<std::byte> buffer(16, std::byte{'#'});
    size_t size = 16;
    ASSERT_TRUE(entry.read(0, buffer.data(), size).ok());
    EXPECT_EQ(text_of(buffer), "abc" + std::string(13, '\0'));
    EXPECT_EQ(size, 16u);
}

TEST(BufferStringRegister, APartialReadDeliversTheTailOfTheWholeRegister)
{
    std::vector<std::pair<const char*, size_t>> calls;
    const ReadWriteString entry(32, RecordingStringGetter{&calls}, {});
    std::vector<std::byte> buffer(10, std::byte{'#'});
    size_t size = 10;
    // Only positions 30 and 31 lie within the 32 bytes, so two bytes arrive and the other eight
    // keep their '#'.
    ASSERT_TRUE(entry.read(30, buffer.data(), size).ok());
    ASSERT_EQ(calls.size(), 1u);
    // The getter is still asked for the whole register, which would not fit the caller's 10 bytes,
    // so a partial read has to go through other storage.
    EXPECT_EQ(calls[0].second, 32u);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(text_of(buffer), "01########");
}

TEST(BufferStringRegister, WritesStartAtTheFirstByteAndAreCutToTheRegister)
{
    std::string received;
    const ReadWriteString entry(32, {}, [&](const char* buffer, size_t size) {
        received.assign(buffer, size);
        return Error{};
    });
    auto buffer = bytes_of(std::string(40, 'w'));
    size_t size = 8;
    // Eight bytes at 4 would fit into 32, so it is the offset that is refused, before the setter
    // is called.
    EXPECT_EQ(entry.write(4, buffer.data(), size).code(), GC_ERR_INVALID_ADDRESS);
    EXPECT_TRUE(received.empty());

    // Set again because write takes the size by reference. Of the 40 bytes offered, the setter
    // gets 32, and the size comes back as 32.
    size = buffer.size();
    ASSERT_TRUE(entry.write(0, buffer.data(), size).ok());
    EXPECT_EQ(received, std::string(32, 'w'));
    EXPECT_EQ(size, 32u);
}

TEST(BufferStringRegister, MissingFunctionsDenyAndGetterErrorsPassThrough)
{
    std::vector<std::byte> buffer(8);
    size_t size = 8;
    const ReadWriteString empty(32, {}, {});
    EXPECT_EQ(empty.read(0, buffer.data(), size).code(), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(empty.write(0, buffer.data(), size).code(), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(empty.write(1, buffer.data(), size).code(), GC_ERR_INVALID_ADDRESS); // offset first

    const ReadWriteString failing(32, [](char*, size_t) { return Error(GC_ERR_IO, "no link"); }, {});
    // A partial read, so an error must also get through on the path where the caller's buffer is
    // not handed to the getter.
    const Error error = failing.read(4, buffer.data(), size);
    EXPECT_EQ(error.code(), GC_ERR_IO);
    EXPECT_EQ(error.message(), "no link");
}

// One read from a 64-byte register whose getter supplies text.
struct FunctionReadCase {
    const char* name;
    std::string text;
    uint64_t offset;
    size_t size;
    GC_ERROR code;
    std::string bytes; // what the buffer holds afterwards, when the read succeeds
};

class StringFunctionRead : public ::testing::TestWithParam<FunctionReadCase> {};

TEST_P(StringFunctionRead, FillsEveryByteAskedForAndRefusesPastTheRegister)
{
    const FunctionReadCase& c = GetParam();
    const ReadWriteString_func entry(64, [&c](std::string& text) {
        text = c.text;
        return Error{};
    },
                                     {});
    std::vector<std::byte> buffer(c.size, std::byte{'#'});
    size_t size = c.size;
    ASSERT_EQ(entry.read(c.offset, buffer.data(), size).code(), c.code);
    if (c.code == GC_ERR_SUCCESS) {
        EXPECT_EQ(text_of(buffer), c.bytes);
        EXPECT_EQ(size, c.size);
    }
}

// "across_text_end" takes "lo" from positions 3 and 4 and pads two zeros. Starting right at the
// text's end is still a valid read, all zeros. Eight bytes at 60 would end at 68 and are refused
// as a whole, not shortened to four.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringFunctionRead,
    ::testing::Values(FunctionReadCase{"whole", "hello", 0, 64, GC_ERR_SUCCESS, "hello" + std::string(59, '\0')},
                      FunctionReadCase{"inside", "hello", 1, 3, GC_ERR_SUCCESS, "ell"},
                      FunctionReadCase{"across_text_end", "hello", 3, 4, GC_ERR_SUCCESS, "lo\0\0"s},
                      FunctionReadCase{"at_text_end", "hello", 5, 4, GC_ERR_SUCCESS, std::string(4, '\0')},
                      FunctionReadCase{"empty_text", "", 0, 64, GC_ERR_SUCCESS, std::string(64, '\0')},
                      FunctionReadCase{"runs_past_register", "hello", 60, 8, GC_ERR_INVALID_ADDRESS, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringFunctionRegister, ATextLongerThanTheRegisterIsCut)
{
    const ReadWriteString_func entry(4, [](std::string& text) {
        text = "toolong";
        return Error{};
    },
                                     {});
    std::vector<std::byte> buffer(4);
    size_t size = 4;
    ASSERT_TRUE(entry.read(0, buffer.data(), size).ok());
    // The cut text fills all four bytes, which leaves no room for a terminator.
    EXPECT_EQ(text_of(buffer), "tool");
}

TEST(StringFunctionRegister, AWriteDropsTheZeroPadding)
{
    std::vector<std::string> received;
    const ReadWriteString_func entry(64, {}, [&](std::string_view text) {
        // Copied into a string of its own, because the view may not outlast the call.
        received.emplace_back(text);
        return Error{};
    });
    // Only zeros at the end are dropped: 64 zeros become an empty text, while the zero inside
    // "a\0b" stays.
    for (const std::string& written : {"hi" + std::string(62, '\0'), std::string(64, '\0'), "a\0b"s}) {
        auto buffer = bytes_of(written);
        size_t size = buffer.size();
        ASSERT_TRUE(entry.write(0, buffer.data(), size).ok());
        // The size reports the bytes taken from the caller, not the length of the trimmed text: 64
        // for "hi" with its padding.
        EXPECT_EQ(size, written.size());
    }
    EXPECT_EQ(received, (std::vector<std::string>{"hi", "", "a\0b"s}));

    auto buffer = bytes_of("x");
    size_t size = 1;
    // One byte at 1 would fit into the register, yet writes must start at 0.
    EXPECT_EQ(entry.write(1, buffer.data(), size).code(), GC_ERR_INVALID_ADDRESS);
}

TEST(StringFunctionRegister, MissingFunctionsDeny)
{
    // Offset and size are valid in both calls, so the missing callbacks alone cause the denial.
    const ReadWriteString_func entry(8, {}, {});
    std::vector<std::byte> buffer(8);
    size_t size = 8;
    EXPECT_EQ(entry.read(0, buffer.data(), size).code(), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(entry.write(0, buffer.data(), size).code(), GC_ERR_ACCESS_DENIED);
}

} // namespace
} // namespace GenTL::Producer::Util
