/*
 * Ends blocked waits on an event from the test thread in three ways: by a kill, by the parent
 * closing it, and by a new record. Each test starts its waiters through start_waiter, acts on the
 * event, then collects an Outcome from each future. The event outlives its waiters because each
 * test takes their results before it returns.
 */
#include "event_fixture_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <vector>

namespace {

using namespace EventsTest;

struct Outcome {
    GC_ERROR code = GC_ERR_SUCCESS;
    std::string message;
    uint64_t event_id = 0;
};

std::future<Outcome> start_waiter(ObservedEvent& event, uint64_t timeout)
{
    // Read before the thread starts, so that the look awaited below can only be a later one; read
    // afterwards, it could already include the waiter's own look and the wait for another would
    // hang.
    const int seen = event.looks();
    auto waiter = std::async(std::launch::async, [&event, timeout] {
        GenApiEventData record;
        size_t size = sizeof record;
        const Error error = event.GetData(&record, &size, timeout);
        return Outcome{error.code(), std::string(error.message()), error.ok() ? record.event_id : 0};
    });
    event.await_look_after(seen);
    return waiter;
}

TEST(EventWaitConcurrencyTest, KillEndsAnUnlimitedWait)
{
    ObservedEvent event;
    auto waiter = start_waiter(event, GENTL_INFINITE);
    ASSERT_TRUE(event.Kill().ok());
    const Outcome outcome = waiter.get();
    EXPECT_EQ(outcome.code, GC_ERR_ABORT);
    EXPECT_EQ(outcome.message, "");
}

TEST(EventWaitConcurrencyTest, OneKillEndsOneOfTwoWaiters)
{
    ObservedEvent event;
    auto first = start_waiter(event, GENTL_INFINITE);
    auto second = start_waiter(event, GENTL_INFINITE);
    ASSERT_TRUE(event.Kill().ok());
    // Either waiter may take the kill, so outcomes are counted and not matched to first or second.
    // The record ends the other wait; without it that get() would block for good.
    event.push_event_data(0x4001, nullptr, 0);
    std::vector<Outcome> outcomes{first.get(), second.get()};
    const int aborted = int(std::count_if(outcomes.begin(), outcomes.end(),
                                          [](const Outcome& o) { return o.code == GC_ERR_ABORT; }));
    const int delivered = int(std::count_if(outcomes.begin(), outcomes.end(), [](const Outcome& o) {
        return o.code == GC_ERR_SUCCESS && o.event_id == 0x4001;
    }));
    EXPECT_EQ(aborted, 1);
    EXPECT_EQ(delivered, 1);
}

TEST(EventWaitConcurrencyTest, CloseByParentEndsEveryWaiter)
{
    ObservedEvent event;
    auto unlimited = start_waiter(event, GENTL_INFINITE);
    // One hour in milliseconds, so a normal run cannot pass by timing out.
    auto limited = start_waiter(event, 3'600'000);
    event.close_by_parent();
    for (auto* waiter : {&unlimited, &limited}) {
        const Outcome outcome = waiter->get();
        EXPECT_EQ(outcome.code, GC_ERR_ABORT);
        EXPECT_EQ(outcome.message, "Event closed by parent.");
    }
}

// A deadline beyond the clock's range means no limit, not an immediate time-out.
TEST(EventWaitConcurrencyTest, PushWakesWaitersWithHugeTimeouts)
{
    // The last value, 9223372036854 ms, still fits a signed 64-bit count of nanoseconds, with only
    // 775807 ns to spare, so adding it to a nanosecond clock reading overflows.
    for (uint64_t timeout : {uint64_t(GENTL_INFINITE - 1), uint64_t(GENTL_INFINITE / 1000), uint64_t(INT64_MAX / 1'000'000)}) {
        ObservedEvent event;
        auto waiter = start_waiter(event, timeout);
        event.push_event_data(0x3001, nullptr, 0);
        const Outcome outcome = waiter.get();
        EXPECT_EQ(outcome.code, GC_ERR_SUCCESS) << timeout;
        EXPECT_EQ(outcome.event_id, 0x3001u);
    }
}

} // namespace
