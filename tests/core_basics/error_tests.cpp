/*
 * Checks the Error value with its formatting and standard texts, the last error kept for each
 * thread, and the shortening of a text to its first line. The LastErrorTest cases store an error
 * with set_last_error and query it with get_last_error, mostly through read_last_error. Storing a
 * success leaves the earlier failure in place, so what one test stores stays readable on that
 * thread for the next.
 */
#include "gentl_producer/LastError.h"
#include "util/Error.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using GenTL::Error;

struct LastErrorRead {
    GenTL::GC_ERROR code = 0;
    std::string text;
    size_t size = 0;
};

// Queries twice: a null buffer asks for the size, NUL included, and the second call fetches the
// text. The 'x' filling shows a missing NUL as an extra character in text. Reading does not use up
// the error, so both calls see the same one.
LastErrorRead read_last_error()
{
    LastErrorRead result;
    size_t size = 0;
    EXPECT_TRUE(GenTL::get_last_error(&result.code, nullptr, &size).ok());
    std::string buffer(size, 'x');
    EXPECT_TRUE(GenTL::get_last_error(&result.code, buffer.data(), &size).ok());
    result.size = size;
    result.text = buffer.c_str();
    return result;
}

TEST(ErrorTest, FormatsCodeAndTextOrUnknown)
{
    EXPECT_EQ(fmt::format("{}", Error(GenTL::GC_ERR_INVALID_PARAMETER, "phTL == nullptr")),
              "-1009: 'phTL == nullptr'");
    EXPECT_EQ(fmt::format("{}", Error(GenTL::GC_ERR_INVALID_HANDLE)), "-1006: 'Invalid Handle'");
    // The custom code has no standard text, so without a message there is nothing to show but the
    // number. With a message, as in the next check, it is formatted like the others.
    EXPECT_EQ(fmt::format("{}", Error(GenTL::GC_ERR_CUSTOM_ID)), "Unknown Error ID: '-10000'");
    EXPECT_EQ(fmt::format("{}", Error(GenTL::GC_ERR_CUSTOM_ID, "Device lost")), "-10000: 'Device lost'");
    EXPECT_EQ(fmt::format("{}", Error(GenTL::GC_ERR_INVALID_PARAMETER, "iIndex >= {}", 3)), "-1009: 'iIndex >= 3'");
}

TEST(ErrorTest, StandardTextsCoverTheTableOnly)
{
    EXPECT_EQ(GenTL::gc_error_text(0), "No Error");
    EXPECT_EQ(GenTL::gc_error_text(-1002), "GCInitLib was not called");
    EXPECT_EQ(GenTL::gc_error_text(-1023), "Ambiguous");
    // One past the last code of the table: a code without an entry gives an empty text, not a
    // failure.
    EXPECT_EQ(GenTL::gc_error_text(-1024), "");
    EXPECT_EQ(GenTL::gc_error_text(-10000), "");
}

TEST(ErrorTest, CopyMoveAndClearKeepMessagesIndependent)
{
    Error original(GenTL::GC_ERR_IO, "disk gone");
    Error copy = original;
    Error moved = std::move(original);
    EXPECT_EQ(copy.message(), "disk gone");
    EXPECT_EQ(moved.message(), "disk gone");
    EXPECT_EQ(original.code(), GenTL::GC_ERR_IO); // keeps its code, loses its message
    EXPECT_EQ(original.message(), "");
    // With its message moved away, text() falls back to the standard text for the code that
    // stayed.
    EXPECT_EQ(original.text(), "IO Error");
    copy.clear();
    EXPECT_TRUE(copy.ok());
    EXPECT_EQ(Error(GenTL::GC_ERR_IO, "").message(), "");
}

TEST(LastErrorTest, ThreadStartsCleanAndSuccessLeavesFailureReadable)
{
    // Needs a thread on which no error was stored yet. In one process, this test must therefore
    // run before those that leave an error on the same thread.
    EXPECT_EQ(read_last_error().code, 0);
    EXPECT_EQ(read_last_error().size, 1u);
    EXPECT_EQ(GenTL::set_last_error_and_return(Error(GenTL::GC_ERR_INVALID_PARAMETER, "phTL == nullptr")), -1009);
    GenTL::set_last_error(Error());
    const LastErrorRead read = read_last_error();
    EXPECT_EQ(read.code, -1009);
    EXPECT_EQ(read.text, "phTL == nullptr");
    EXPECT_EQ(read.size, 16u);

    // The new thread reads 0 while this one still holds -1009. The join keeps the check within the
    // test.
    std::thread([] { EXPECT_EQ(read_last_error().code, 0); }).join();
}

TEST(LastErrorTest, LongTextIsCutTo255AndStandardTextFillsIn)
{
    // 300 characters are cut to 255, which with the NUL makes the reported size of 256.
    GenTL::set_last_error(Error(GenTL::GC_ERR_ERROR, std::string(300, 'a')));
    LastErrorRead read = read_last_error();
    EXPECT_EQ(read.text, std::string(255, 'a'));
    EXPECT_EQ(read.size, 256u);

    GenTL::set_last_error(Error(GenTL::GC_ERR_INVALID_HANDLE));
    EXPECT_EQ(read_last_error().text, "Invalid Handle");
}

TEST(LastErrorTest, QueryErrorsAndExactBuffer)
{
    GenTL::set_last_error(Error(GenTL::GC_ERR_INVALID_PARAMETER, "phTL == nullptr"));
    GenTL::GC_ERROR code = 0;
    EXPECT_EQ(GenTL::get_last_error(nullptr, nullptr, nullptr).message(), "piErrorCode == nullptr");
    EXPECT_EQ(GenTL::get_last_error(&code, nullptr, nullptr).message(), "piSize == nullptr");

    char buffer[16];
    // The text has 15 characters, so 15 bytes lack room for the NUL. The refused call writes the
    // needed 16 into size, which lets the next call succeed with the same variables; the refusal
    // itself does not replace the stored error.
    size_t size = 15;
    EXPECT_EQ(GenTL::get_last_error(&code, buffer, &size).code(), GenTL::GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 16u);
    EXPECT_TRUE(GenTL::get_last_error(&code, buffer, &size).ok());
    EXPECT_STREQ(buffer, "phTL == nullptr");
}

TEST(ShortenTest, CutsAtFirstCarriageReturnElseLineFeed)
{
    struct Case {
        const char* text;
        const char* shortened;
    };
    // A carriage return wins even when a line feed comes earlier: "a\nb\rc" is cut at index 3, not
    // at 1, and keeps its line feed. A text with neither stays as it is, without the marker.
    const Case cases[] = {
        {"", ""},
        {"one line", "one line"},
        {"first\nsecond", "first (...)"},
        {"first\r\nsecond", "first (...)"},
        {"a\nb\rc", "a\nb (...)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GenTL::shorten_to_first_line(c.text), c.shortened) << c.text;
}

} // namespace
