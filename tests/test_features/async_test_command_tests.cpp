/*
 * Drives async_test_command directly, without a producer, through start, completion and close. The
 * delay given to the constructor decides the case: a millisecond lets a run finish, an hour keeps
 * it running until something ends it.
 */
#include "virtual_camera/AsyncTestCommand.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

using namespace std::chrono_literals;
using VirtualCamera::async_test_command;

namespace {

TEST(AsyncTestCommand, CompletesAfterClearingBusyAndStartsAgain)
{
    // Declared before the command, so that the flag is destroyed after the command that uses it.
    std::atomic<bool> busy{false};
    async_test_command command(busy, 1ms);
    for (int run = 0; run < 2; ++run) {
        std::promise<bool> busy_at_completion;
        ASSERT_TRUE(command.start([&] { busy_at_completion.set_value(busy.load()); }).ok());
        // get() blocks until the completion has run, and the next round then starts at once, so a
        // finished run must not refuse it as busy.
        EXPECT_FALSE(busy_at_completion.get_future().get());
    }
}

TEST(AsyncTestCommand, RefusesASecondStartWhileRunning)
{
    std::atomic<bool> busy{false};
    async_test_command command(busy, 1h);
    ASSERT_TRUE(command.start([] {}).ok());
    const GenTL::Error second = command.start([] { ADD_FAILURE() << "the refused start must not complete"; });
    EXPECT_EQ(second.code(), GenTL::GC_ERR_BUSY);
    EXPECT_EQ(second.message(), "AsyncCommand is already started");
    EXPECT_TRUE(busy.load());
}

// The hour-long command ends with the close, which would otherwise hang this test.
TEST(AsyncTestCommand, CloseCutsTheSleepShortWithoutCompletionAndRefusesLaterStarts)
{
    std::atomic<bool> busy{false};
    async_test_command command(busy, 1h);
    std::atomic<int> completions{0};
    ASSERT_TRUE(command.start([&] { ++completions; }).ok());
    command.close();
    EXPECT_EQ(completions.load(), 0);
    EXPECT_FALSE(busy.load());
    EXPECT_EQ(command.start([&] { ++completions; }).code(), GenTL::GC_ERR_ABORT);
    // Closing a closed command must be harmless.
    command.close();
    EXPECT_EQ(completions.load(), 0);
}

} // namespace
