/*
 * Captures the debug output around exported event calls and searches it for the entry and exit
 * lines of the API trace. The fixture switches the API-call category on once the library is up,
 * and each test sets the logger's level before it starts capturing. Handles and buffer addresses
 * differ from run to run, so they are formatted into the expected text.
 */
#include "DebugOutput.h"
#include "event_exports_fixture.h"

#include "gentl_producer/Logging.h"

#include <gmock/gmock.h>

#include <fmt/format.h>

namespace {

using namespace EventsTest;
using testing::HasSubstr;
using testing::Not;

class EventExportTraces : public EventExportsTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first and the base tear-down last, so GCCloseLib runs with the
        // trace mask already cleared.
        EventExportsTest::SetUp();
        set_trace_mask(trace_category_api_calls);
    }
    void TearDown() override
    {
        set_trace_mask(0);
        EventExportsTest::TearDown();
    }

    // TearDown leaves the level as it is, so a test that reads the output sets its own first.
    static void set_level(spdlog::level::level_enum level) { logger_for_level(spdlog::level::critical)->set_level(level); }
};

// A wait ended by EventKill shows only at trace level; other failures show from info level on.
TEST_F(EventExportTraces, KilledWaitShowsOnlyAtTraceLevel)
{
    EVENT_HANDLE hEvent = register_event();
    for (const auto level : {spdlog::level::info, spdlog::level::trace}) {
        set_level(level);
        GenApiEventData record;
        size_t size = sizeof record;
        GenTL::Testing::capture_debug_output();
        // The first EventGetData uses up this kill and the second finds an empty queue, so one
        // pass yields both failures, and the next pass can reuse the event.
        ASSERT_EQ(EventKill(hEvent), GC_ERR_SUCCESS);
        EXPECT_EQ(EventGetData(hEvent, &record, &size, 0), GC_ERR_ABORT);
        EXPECT_EQ(EventGetData(hEvent, &record, &size, 0), GC_ERR_TIMEOUT);
        const std::string lines = GenTL::Testing::captured_debug_output();
        // The match starts at a closing bracket, so whatever the logger writes before it is left
        // open.
        const std::string aborted = "] << GenTL::EventGetData( ... ) FAILED with error (-1012: 'Operation Aborted')\n";
        if (level == spdlog::level::trace)
            EXPECT_THAT(lines, HasSubstr(aborted));
        else
            EXPECT_THAT(lines, Not(HasSubstr(aborted)));
        EXPECT_THAT(lines, HasSubstr("] << GenTL::EventGetData( ... ) FAILED with error (-1011: 'Timeout elapsed while "
                                     "waiting for event')\n"));
    }
}

TEST_F(EventExportTraces, ArgumentsAndOutputs)
{
    set_level(spdlog::level::trace);
    GenTL::Testing::capture_debug_output();
    EVENT_HANDLE hEvent = nullptr;
    ASSERT_EQ(GCRegisterEvent(hModule, EVENT_MODULE, &hEvent), GC_ERR_SUCCESS);
    module->fire(0x4001);
    GenApiEventData record;
    size_t size = sizeof record;
    ASSERT_EQ(EventGetData(hEvent, &record, &size, 0), GC_ERR_SUCCESS);
    ASSERT_EQ(GCUnregisterEvent(hModule, EVENT_MODULE), GC_ERR_SUCCESS);
    const std::string lines = GenTL::Testing::captured_debug_output();
    // The entry line shows what phEvent points to before the call, hence the null; the exit line
    // below shows the handle written there.
    EXPECT_THAT(lines, HasSubstr(fmt::format("] >> GenTL::GCRegisterEvent( hEventSrc = {}, iEventID = EVENT_MODULE, "
                                             "*phEvent = <null> );\n",
                                             hModule)));
    EXPECT_THAT(lines, HasSubstr(fmt::format("] << GenTL::GCRegisterEvent( *phEvent = {} ) SUCCEEDED\n", hEvent)));
    // The event is already unregistered here; its handle is only printed as a value. The 648 is
    // the size passed in.
    EXPECT_THAT(lines, HasSubstr(fmt::format("] >> GenTL::EventGetData( hEvent = {}, pBuffer = {}, *piSize = 648, "
                                             "iTimeout = 0 );\n",
                                             hEvent, static_cast<void*>(&record))));
    EXPECT_THAT(lines, HasSubstr("*piSize = 648 ) SUCCEEDED\n"));
    // This export has no output arguments, so nothing stands between the two blanks.
    EXPECT_THAT(lines, HasSubstr("] << GenTL::GCUnregisterEvent(  ) SUCCEEDED\n"));
}

} // namespace
