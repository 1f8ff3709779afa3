/*
 * Drives the exported GenTL event functions from registration to closing and checks result codes,
 * last-error texts and returned data. Tests on the fixture start with an initialised library, an
 * open module and a port handle. The module's fire and fire_error put records into the queue,
 * EventGetData takes them out, and EventGetDataInfo decodes the copy. The last test is a plain
 * TEST, because the fixture's SetUp would initialise the library that it needs uninitialised.
 */
#include "event_exports_fixture.h"

#include <cstring>
#include <numeric>
#include <vector>

namespace {

using namespace EventsTest;

TEST_F(EventExportsTest, RegisterAndUnregisterRefusals)
{
    EVENT_HANDLE first = register_event();
    EVENT_HANDLE second = nullptr;
    // The first event still occupies the module's EVENT_MODULE slot, so a second registration is
    // refused and the out handle stays null.
    EXPECT_EQ(GCRegisterEvent(hModule, EVENT_MODULE, &second), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(second, nullptr);
    INFO_DATATYPE type = 0;
    int32_t event_type = -1;
    size_t size = sizeof event_type;
    // The first event must still answer after the refusal. Its type starts at -1 above, so a call
    // that wrote nothing would not pass.
    EXPECT_EQ(EventGetInfo(first, EVENT_EVENT_TYPE, &type, &event_type, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(event_type, EVENT_MODULE);

    EXPECT_EQ(GCRegisterEvent(hModule, EVENT_FEATURE_CHANGE, &second), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(last_error().text, "Function is not implemented");
    // No error event is registered yet, so the null out pointer is the reason for this refusal.
    EXPECT_EQ(GCRegisterEvent(hModule, EVENT_ERROR, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(last_error().text, "phEvent == nullptr");

    EXPECT_EQ(GCUnregisterEvent(hModule, EVENT_MODULE), GC_ERR_SUCCESS);
    // A type the module offers but has no event for gives GC_ERR_NOT_INITIALIZED, while a type it
    // does not offer gives GC_ERR_NOT_IMPLEMENTED.
    EXPECT_EQ(GCUnregisterEvent(hModule, EVENT_MODULE), GC_ERR_NOT_INITIALIZED);
    EXPECT_EQ(last_error().text, "Event was not registered previously");
    EXPECT_EQ(GCUnregisterEvent(hModule, EVENT_FEATURE_CHANGE), GC_ERR_NOT_IMPLEMENTED);
}

TEST_F(EventExportsTest, HandleChecks)
{
    EVENT_HANDLE hEvent = register_event();
    int not_a_handle = 0;
    // An empty expected text marks a role in which the handle is valid, and the checks for that
    // role are skipped. The module, for example, is a valid source but an unknown event.
    struct Case {
        const char* what;
        void* handle;
        std::string as_source;
        std::string as_event;
    } cases[] = {
        {"null", nullptr, "hEventSrc == nullptr", "hEvent == nullptr"},
        {"module", hModule, "", "Unknown hEvent"},
        {"remote port", hPort, "Unknown hEventSrc", "Unknown hEvent"},
        {"event", hEvent, "Unknown hEventSrc", ""},
        {"other", &not_a_handle, "Unknown hEventSrc", "Unknown hEvent"},
    };
    for (const Case& c : cases) {
        if (!c.as_source.empty()) {
            EVENT_HANDLE out = nullptr;
            EXPECT_EQ(GCRegisterEvent(c.handle, EVENT_ERROR, &out), GC_ERR_INVALID_HANDLE) << c.what;
            EXPECT_EQ(last_error().text, c.as_source) << c.what;
            EXPECT_EQ(GCUnregisterEvent(c.handle, EVENT_MODULE), GC_ERR_INVALID_HANDLE) << c.what;
            EXPECT_EQ(last_error().text, c.as_source) << c.what;
        }
        if (!c.as_event.empty()) {
            INFO_DATATYPE type = 0;
            size_t size = 0;
            // EventGetData gets a null buffer of size 0, which a valid event would refuse as too
            // small; GC_ERR_INVALID_HANDLE shows that the handle is judged first.
            const GC_ERROR results[] = {EventFlush(c.handle), EventKill(c.handle),
                                        EventGetInfo(c.handle, EVENT_NUM_FIRED, &type, nullptr, &size),
                                        EventGetData(c.handle, nullptr, &size, 0),
                                        EventGetDataInfo(c.handle, &size, 8, EVENT_DATA_ID, &type, nullptr, &size)};
            for (GC_ERROR result : results)
                EXPECT_EQ(result, GC_ERR_INVALID_HANDLE) << c.what;
            // Braced initialisers run from left to right, so this text belongs to
            // EventGetDataInfo, the last of the five calls.
            EXPECT_EQ(last_error().text, c.as_event) << c.what;
        }
    }
}

TEST_F(EventExportsTest, UnregisteredAndClosedEventsAreUnknown)
{
    // Two ways for a handle to end: this event is unregistered by itself, the other is still
    // registered when its module closes.
    EVENT_HANDLE unregistered = register_event(EVENT_MODULE);
    EVENT_HANDLE closed = register_event(EVENT_ERROR);
    ASSERT_EQ(GCUnregisterEvent(hModule, EVENT_MODULE), GC_ERR_SUCCESS);
    close_module();
    for (EVENT_HANDLE hEvent : {unregistered, closed}) {
        EXPECT_EQ(EventKill(hEvent), GC_ERR_INVALID_HANDLE);
        EXPECT_EQ(last_error().text, "Unknown hEvent");
    }
    // close_module leaves the old value in hModule, so this call passes a handle that the map no
    // longer knows.
    EXPECT_EQ(GCRegisterEvent(hModule, EVENT_MODULE, &closed), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(last_error().text, "Unknown hEventSrc");
}

TEST_F(EventExportsTest, GetDataSizeTimeoutAndKill)
{
    EVENT_HANDLE hEvent = register_event();
    GenApiEventData record;
    // One byte short of the 648-byte record. The queue is empty, so getting the size error instead
    // of a timeout shows that the size is checked first.
    size_t size = 647;
    EXPECT_EQ(EventGetData(hEvent, &record, &size, 0), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(last_error().text, "Buffer too small, expected 648 bytes (647 provided)");

    size = sizeof record;
    EXPECT_EQ(EventGetData(hEvent, &record, &size, 0), GC_ERR_TIMEOUT);
    EXPECT_EQ(last_error().text, "Timeout elapsed while waiting for event");

    module->fire(1);
    module->fire(2);
    // The kill overtakes both queued records: the next call aborts without taking one, then ids 1
    // and 2 arrive in order.
    ASSERT_EQ(EventKill(hEvent), GC_ERR_SUCCESS);
    EXPECT_EQ(EventGetData(hEvent, &record, &size, 0), GC_ERR_ABORT);
    EXPECT_EQ(last_error().text, "Operation Aborted");
    for (uint64_t id : {1u, 2u}) {
        // The size is both input and output, so it is set to the full buffer again before each
        // call.
        size = sizeof record;
        ASSERT_EQ(EventGetData(hEvent, &record, &size, 0), GC_ERR_SUCCESS);
        EXPECT_EQ(size, sizeof record);
        EXPECT_EQ(record.event_id, id);
    }
}

TEST_F(EventExportsTest, FlushEmptiesTheQueue)
{
    EVENT_HANDLE hEvent = register_event();
    module->fire(1);
    ASSERT_EQ(EventFlush(hEvent), GC_ERR_SUCCESS);
    GenApiEventData record;
    size_t size = sizeof record;
    // Without the flush this poll would deliver id 1.
    EXPECT_EQ(EventGetData(hEvent, &record, &size, 0), GC_ERR_TIMEOUT);
}

TEST_F(EventExportsTest, QueueLimitPayloadCutAndDataInfo)
{
    EVENT_HANDLE hEvent = register_event();
    // One push more than the queue's limit of 1000. The surplus event is dropped and does not
    // count as fired either, so both counters read 1000.
    for (int i = 0; i < 1001; ++i)
        module->fire(0x3001);
    INFO_DATATYPE type = 0;
    size_t queued = 0;
    size_t size = sizeof queued;
    ASSERT_EQ(EventGetInfo(hEvent, EVENT_NUM_IN_QUEUE, &type, &queued, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(queued, 1000u);
    uint64_t fired = 0;
    size = sizeof fired;
    ASSERT_EQ(EventGetInfo(hEvent, EVENT_NUM_FIRED, &type, &fired, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(fired, 1000u);

    // The queue is at its limit; without this flush the payload event below would be dropped and
    // the read would return an old record.
    ASSERT_EQ(EventFlush(hEvent), GC_ERR_SUCCESS);
    // 100 bytes more than a record carries. The uint8_t counter wraps after 255, so byte 599, the
    // last one kept, holds 599 - 512 = 87.
    std::vector<uint8_t> payload(700);
    std::iota(payload.begin(), payload.end(), uint8_t(0));
    module->fire(0x3001, payload);
    GenApiEventData record;
    size = sizeof record;
    ASSERT_EQ(EventGetData(hEvent, &record, &size, GENTL_INFINITE), GC_ERR_SUCCESS);

    char id[16] = {};
    size = sizeof id;
    ASSERT_EQ(EventGetDataInfo(hEvent, &record, sizeof record, EVENT_DATA_ID, &type, id, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
    EXPECT_STREQ(id, "3001");
    uint64_t numeric_id = 0;
    size = sizeof numeric_id;
    ASSERT_EQ(EventGetDataInfo(hEvent, &record, sizeof record, EVENT_DATA_NUMID, &type, &numeric_id, &size),
              GC_ERR_SUCCESS);
    // The same id as the text "3001", which is hexadecimal without a prefix: 3 * 4096 + 1 = 12289.
    EXPECT_EQ(numeric_id, 12289u);
    // Room for the full 700 bytes, so that a result of 600 comes from the cut made when the event
    // was pushed and not from this buffer.
    std::vector<uint8_t> value(700);
    size = value.size();
    ASSERT_EQ(EventGetDataInfo(hEvent, &record, sizeof record, EVENT_DATA_VALUE, &type, value.data(), &size),
              GC_ERR_SUCCESS);
    ASSERT_EQ(size, 600u);
    EXPECT_EQ(std::memcmp(value.data(), payload.data(), 600), 0);
}

TEST_F(EventExportsTest, ErrorEventRecord)
{
    EVENT_HANDLE hEvent = register_event(EVENT_ERROR);
    module->fire_error(Error(-10000, "Device lost"));
    ErrorEventData record;
    size_t size = sizeof record;
    ASSERT_EQ(EventGetData(hEvent, &record, &size, 0), GC_ERR_SUCCESS);
    // The reported size is 260 bytes although the text has only 11 characters.
    EXPECT_EQ(size, 260u);
    INFO_DATATYPE type = 0;
    char text[64] = {};
    size = sizeof text;
    ASSERT_EQ(EventGetDataInfo(hEvent, &record, sizeof record, EVENT_DATA_VALUE, &type, text, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(text, "Device lost");
}

TEST(EventExportsUninitialisedTest, EveryExportRefusesBeforeInitialisation)
{
    int object = 0;
    EVENT_HANDLE hEvent = nullptr;
    INFO_DATATYPE type = 0;
    size_t size = 0;
    // The address of a local int is no handle, yet the answer is GC_ERR_NOT_INITIALIZED and not
    // GC_ERR_INVALID_HANDLE: the library's state is checked before the handle. This relies on
    // earlier tests having closed the library, as the fixture's TearDown does.
    const GC_ERROR results[] = {GCRegisterEvent(&object, EVENT_MODULE, &hEvent),
                                GCUnregisterEvent(&object, EVENT_MODULE),
                                EventGetData(&object, nullptr, &size, 0),
                                EventGetDataInfo(&object, &size, 8, EVENT_DATA_ID, &type, nullptr, &size),
                                EventGetInfo(&object, EVENT_NUM_FIRED, &type, nullptr, &size),
                                EventFlush(&object),
                                EventKill(&object)};
    for (GC_ERROR result : results)
        EXPECT_EQ(result, GC_ERR_NOT_INITIALIZED);
}

} // namespace
