/*
 * Drives a RegCommand directly and counts in a captured variable how often its action runs, so
 * that both the returned error and the counter show which accesses reach the action.
 */
#include "util/RegCommand.h"

#include <gtest/gtest.h>

namespace GenTL::Producer::Util {
namespace {

TEST(CommandRegister, EveryWriteRunsTheActionOnceWhateverItsBytes)
{
    int runs = 0;
    const RegCommand entry([&] {
        ++runs;
        // Failing on the third run lets the test follow a formatted message out of write.
        return runs == 3 ? Error(GC_ERR_BUSY, "run {} refused", runs) : Error{};
    });
    std::vector<std::byte> buffer(8, std::byte{0});
    for (size_t requested : {size_t{1}, size_t{0}}) {
        size_t size = requested;
        EXPECT_TRUE(entry.write(0, buffer.data(), size).ok());
    }
    size_t size = 8;
    // Offset 5 with 8 bytes still runs the action, as size 0 did before.
    const Error third = entry.write(5, buffer.data(), size);
    EXPECT_EQ(third.code(), GC_ERR_BUSY);
    EXPECT_EQ(third.message(), "run 3 refused");
    EXPECT_EQ(runs, 3);
}

TEST(CommandRegister, CannotBeRead)
{
    int runs = 0;
    const RegCommand entry([&] {
        ++runs;
        return Error{};
    });
    std::byte byte{};
    size_t size = 1;
    EXPECT_EQ(entry.read(0, &byte, size).code(), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(runs, 0);
}

TEST(CommandRegister, WithoutAnActionAWriteIsDenied)
{
    const RegCommand entry({});
    std::byte byte{1};
    size_t size = 1;
    EXPECT_EQ(entry.write(0, &byte, size).code(), GC_ERR_ACCESS_DENIED);
}

} // namespace
} // namespace GenTL::Producer::Util
