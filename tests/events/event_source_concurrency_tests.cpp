#include "event_fixture_module.h"

#include "gentl_producer/CoreGlobals.h"
#include "gentl_producer/HandleMap.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

namespace {

using namespace EventsTest;

struct Outcome {
    GC_ERROR code;
    std::string message;
};

// Waits without limit in the module's event, holding it the way an export does; returns once the
// waiter waits.
std::future<Outcome> wait_in(const FixtureModule& module)
{
    std::shared_ptr<ObservedEvent> event = module.module_event();
    const int seen = event->looks();
    auto waiter = std::async(std::launch::async, [event] {
        GenApiEventData record;
        size_t size = sizeof record;
        const Error error = event->GetData(&record, &size, GENTL_INFINITE);
        return Outcome{error.code(), std::string(error.message())};
    });
    event->await_look_after(seen);
    return waiter;
}

class EventSourceConcurrencyTest : public ::testing::Test {
protected:
    EventSourceConcurrencyTest() { get_core_globals(); }
    ~EventSourceConcurrencyTest() override { destroy_core_globals(); }
};

TEST_F(EventSourceConcurrencyTest, UnregisterWakesTheWaiter)
{
    FixtureModule module;
    EVENT_HANDLE handle = nullptr;
    ASSERT_TRUE(module.RegisterEvent(EVENT_MODULE, &handle).ok());
    auto waiter = wait_in(module);
    ASSERT_TRUE(module.UnregisterEvent(EVENT_MODULE).ok());
    const Outcome outcome = waiter.get();
    EXPECT_EQ(outcome.code, GC_ERR_ABORT);
    EXPECT_EQ(outcome.message, "Event closed by parent.");
}

// The waiter outlives the module: it must wake and touch nothing of the module any more.
TEST_F(EventSourceConcurrencyTest, DestroyingTheModuleWakesTheWaiter)
{
    auto module = std::make_unique<FixtureModule>();
    EVENT_HANDLE handle = nullptr;
    ASSERT_TRUE(module->RegisterEvent(EVENT_MODULE, &handle).ok());
    auto waiter = wait_in(*module);
    module.reset();
    const Outcome outcome = waiter.get();
    EXPECT_EQ(outcome.code, GC_ERR_ABORT);
    EXPECT_EQ(outcome.message, "Event closed by parent.");
}

// Firing copies the event under the slot's shared lock and pushes outside it, while another
// thread registers and unregisters.
TEST_F(EventSourceConcurrencyTest, FiringRacesWithRegistration)
{
    FixtureModule module;
    auto firing = std::async(std::launch::async, [&module] {
        for (int i = 0; i < 2000; ++i)
            module.fire(uint64_t(i));
    });
    for (int i = 0; i < 200; ++i) {
        EVENT_HANDLE handle = nullptr;
        ASSERT_TRUE(module.RegisterEvent(EVENT_MODULE, &handle).ok());
        ASSERT_TRUE(module.UnregisterEvent(EVENT_MODULE).ok());
    }
    firing.get();
}

} // namespace
