// Ending a wait in the shipped producer module from another consumer thread.
#include "shipped_module_fixture.h"

#include <functional>
#include <future>

namespace {

using namespace EventsTest;

struct Outcome {
    GC_ERROR result;
    std::string text;
};

// Whatever ends the wait, the waiter ends and touches nothing of a closed module. A waiter that
// has not yet found the event when its module lets it go finds the handle unknown instead.
TEST_F(ShippedModuleEvents, EndingAWaitFromAnotherThread)
{
    struct Case {
        const char* what;
        std::function<void*(ShippedModuleEvents&)> source;
        std::function<void(ShippedModuleEvents&, EVENT_HANDLE)> end_wait;
        std::string waiter_text;
        bool handle_goes;
    } cases[] = {
        {"kill", [](auto& t) { return t.hTL; },
         [](auto& t, EVENT_HANDLE hEvent) { ASSERT_EQ(t.gentl.EventKill(hEvent), GC_ERR_SUCCESS); },
         "Operation Aborted", false},
        {"unregister", [](auto& t) { return t.hIface; },
         [](auto& t, EVENT_HANDLE) { ASSERT_EQ(t.gentl.GCUnregisterEvent(t.hIface, EVENT_MODULE), GC_ERR_SUCCESS); },
         "Event closed by parent.", true},
        {"close the device", [](auto& t) { return t.hDevice; },
         [](auto& t, EVENT_HANDLE) { ASSERT_EQ(t.gentl.DevClose(t.hDevice), GC_ERR_SUCCESS); },
         "Event closed by parent.", true},
    };
    for (const Case& c : cases) {
        const EVENT_HANDLE hEvent = register_event(c.source(*this), EVENT_MODULE);
        std::promise<void> started;
        auto waiter = std::async(std::launch::async, [this, hEvent, &started] {
            started.set_value();
            uint8_t record[648];
            size_t size = sizeof record;
            const GC_ERROR result = gentl.EventGetData(hEvent, record, &size, GENTL_INFINITE);
            return Outcome{result, gentl.last_error().text};
        });
        started.get_future().wait();
        c.end_wait(*this, hEvent);
        const Outcome outcome = waiter.get();
        if (c.handle_goes && outcome.result == GC_ERR_INVALID_HANDLE) {
            EXPECT_EQ(outcome.text, "Unknown hEvent") << c.what;
            continue;
        }
        EXPECT_EQ(outcome.result, GC_ERR_ABORT) << c.what;
        EXPECT_EQ(outcome.text, c.waiter_text) << c.what;
    }
    uint8_t record[648];
    size_t size = sizeof record;
    EXPECT_EQ(gentl.EventGetData(nullptr, record, &size, 0), GC_ERR_INVALID_HANDLE);
}

} // namespace
