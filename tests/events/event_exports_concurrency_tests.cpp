/*
 * Ends an unlimited wait from another thread in three ways and checks what the waiter is told.
 * Each case opens a module, registers its event, parks a consumer thread in EventGetData and then
 * kills, unregisters or closes from the test's own thread. The consumer's result and error text
 * come back together through a future, and a last poll shows whether the handle outlived the wait.
 */
#include "event_exports_fixture.h"

#include <functional>
#include <future>

namespace {

using namespace EventsTest;

class EventExportsConcurrencyTest : public EventExportsTest {
protected:
    struct Outcome {
        GC_ERROR result;
        Failure last_error;
    };

    // Starts a consumer thread in an unlimited EventGetData and returns once it waits.
    std::future<Outcome> start_waiter(EVENT_HANDLE hEvent)
    {
        // The look count is read before the thread starts. Read later, it could already include
        // the waiter's look, and await_look_after would block for another one.
        const std::shared_ptr<ObservedEvent> event = module->module_event();
        const int seen = event->looks();
        auto waiter = std::async(std::launch::async, [hEvent] {
            GenApiEventData record;
            size_t size = sizeof record;
            const GC_ERROR result = EventGetData(hEvent, &record, &size, GENTL_INFINITE);
            // GenTL keeps the last error per thread, so it is read here, on the thread whose call
            // failed.
            return Outcome{result, last_error()};
        });
        event->await_look_after(seen);
        return waiter;
    }
};

// Whatever ends the wait, the waiter holds the event and not the module: it wakes and touches
// nothing of a module that is gone.
TEST_F(EventExportsConcurrencyTest, EndingAWaitFromAnotherThread)
{
    struct Case {
        const char* what;
        std::function<void(EventExportsConcurrencyTest&, EVENT_HANDLE)> end_wait;
        std::string waiter_text;
        GC_ERROR later_call;
    } cases[] = {
        {"kill", [](auto&, EVENT_HANDLE hEvent) { ASSERT_EQ(EventKill(hEvent), GC_ERR_SUCCESS); },
         "Operation Aborted", GC_ERR_TIMEOUT},
        {"unregister",
         [](auto& test, EVENT_HANDLE) { ASSERT_EQ(GCUnregisterEvent(test.hModule, EVENT_MODULE), GC_ERR_SUCCESS); },
         "Event closed by parent.", GC_ERR_INVALID_HANDLE},
        {"close the module", [](auto& test, EVENT_HANDLE) { test.close_module(); }, "Event closed by parent.",
         GC_ERR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        open_module();
        EVENT_HANDLE hEvent = register_event();
        auto waiter = start_waiter(hEvent);
        c.end_wait(*this, hEvent);
        const Outcome outcome = waiter.get();
        EXPECT_EQ(outcome.result, GC_ERR_ABORT) << c.what;
        EXPECT_EQ(outcome.last_error.code, GC_ERR_ABORT) << c.what;
        EXPECT_EQ(outcome.last_error.text, c.waiter_text) << c.what;

        GenApiEventData record;
        size_t size = sizeof record;
        // A kill is used up by the wait it ended and leaves the handle valid, so this poll times
        // out; the other two cases removed the handle.
        EXPECT_EQ(EventGetData(hEvent, &record, &size, 0), c.later_call) << c.what;
        // Returns at once after the third case, where the module pointer is already null.
        close_module();
    }
}

} // namespace
