// The event functions through the shipped producer module, on its real modules.
#include "shipped_module_fixture.h"

#include <cstring>
#include <vector>

namespace {

using namespace EventsTest;

TEST_F(ShippedModuleEvents, EachModuleOffersItsEventTypes)
{
    constexpr GC_ERROR ok = GC_ERR_SUCCESS;
    constexpr GC_ERROR none = GC_ERR_NOT_IMPLEMENTED;
    const EVENT_TYPE types[] = {EVENT_ERROR,  EVENT_NEW_BUFFER, EVENT_FEATURE_INVALIDATE, EVENT_FEATURE_CHANGE,
                                EVENT_REMOTE_DEVICE, EVENT_MODULE, EVENT_CUSTOM_ID};
    struct Case {
        const char* what;
        void* handle;
        // One result for each entry of types, in the same order; a change to one list needs the
        // same change to the other.
        GC_ERROR results[7];
    } cases[] = {
        {"system", hTL, {none, none, none, none, none, ok, none}},
        {"interface", hIface, {none, none, none, none, none, ok, none}},
        {"device", hDevice, {ok, none, none, none, ok, ok, none}},
        {"data stream", hStream, {none, ok, none, none, none, none, none}},
    };
    for (const Case& c : cases) {
        for (size_t i = 0; i < std::size(types); ++i) {
            EVENT_HANDLE hEvent = nullptr;
            EXPECT_EQ(gentl.GCRegisterEvent(c.handle, types[i], &hEvent), c.results[i]) << c.what << " " << types[i];
            // A refused type has no registration, so the checks on registering twice and
            // unregistering apply to accepted ones only.
            if (c.results[i] != GC_ERR_SUCCESS)
                continue;
            // A module takes one registration per event type, so the second is refused while the
            // first stands. The first unregister below then succeeds, which shows that the refusal
            // left the registration in place, and the second finds nothing to remove.
            EXPECT_EQ(gentl.GCRegisterEvent(c.handle, types[i], &hEvent), GC_ERR_RESOURCE_IN_USE) << c.what;
            EXPECT_EQ(gentl.GCUnregisterEvent(c.handle, types[i]), GC_ERR_SUCCESS) << c.what;
            EXPECT_EQ(gentl.GCUnregisterEvent(c.handle, types[i]), GC_ERR_NOT_INITIALIZED) << c.what;
            EXPECT_EQ(gentl.last_error().text, "Event was not registered previously");
        }
    }
}

TEST_F(ShippedModuleEvents, OnlyModulesAreEventSourcesAndOnlyEventsAreEvents)
{
    // A real event handle is needed for the last row, to show that a live handle of the wrong kind
    // is refused as a source just as the port is.
    const EVENT_HANDLE hEvent = register_event(hStream, EVENT_NEW_BUFFER);
    struct Case {
        const char* what;
        void* handle;
        bool is_source;
        bool is_event;
    } cases[] = {
        {"system", hTL, true, false},           {"interface", hIface, true, false},
        {"device", hDevice, true, false},       {"data stream", hStream, true, false},
        {"remote device port", hPort, false, false}, {"event", hEvent, false, true},
    };
    // Only the refusals are checked for sources, since registering on them is covered above. The
    // remote device port is neither source nor event, so it goes through both refusals.
    for (const Case& c : cases) {
        if (!c.is_source) {
            EVENT_HANDLE out = nullptr;
            EXPECT_EQ(gentl.GCRegisterEvent(c.handle, EVENT_MODULE, &out), GC_ERR_INVALID_HANDLE) << c.what;
            EXPECT_EQ(gentl.last_error().text, "Unknown hEventSrc") << c.what;
        }
        if (!c.is_event) {
            EXPECT_EQ(gentl.EventKill(c.handle), GC_ERR_INVALID_HANDLE) << c.what;
            EXPECT_EQ(gentl.last_error().text, "Unknown hEvent") << c.what;
        } else {
            EXPECT_EQ(gentl.EventKill(c.handle), GC_ERR_SUCCESS) << c.what;
        }
    }
}

TEST_F(ShippedModuleEvents, InterfaceListChangeArrivesAsARecord)
{
    // Registered before the interface is added, so that the change has an event to arrive at.
    const EVENT_HANDLE hEvent = register_event(hTL, EVENT_MODULE);
    gentl.DoAddInterface("Events");

    // Longer than a record and filled with a marker: byte 648, the first one past the record, must
    // still be 0xEE after the read.
    std::vector<uint8_t> record(700, 0xEE);
    // One byte less than a record. The refused read must not consume the record, because the next
    // call, again with no time to wait, still has to find it.
    size_t size = 647;
    EXPECT_EQ(gentl.EventGetData(hEvent, record.data(), &size, 0), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(gentl.last_error().text, "Buffer too small, expected 648 bytes (647 provided)");
    size = record.size();
    ASSERT_EQ(gentl.EventGetData(hEvent, record.data(), &size, 0), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 648u);
    EXPECT_EQ(record[648], 0xEE);

    INFO_DATATYPE type = 0;
    char id[16] = {};
    size = sizeof id;
    ASSERT_EQ(gentl.EventGetDataInfo(hEvent, record.data(), 648, EVENT_DATA_ID, &type, id, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(id, "4001");
    uint8_t value[8] = {};
    size = sizeof value;
    ASSERT_EQ(gentl.EventGetDataInfo(hEvent, record.data(), 648, EVENT_DATA_VALUE, &type, value, &size),
              GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_BUFFER);
    ASSERT_EQ(size, 2u);
    // The payload is the event id 0x4001 with its low byte first.
    EXPECT_EQ(value[0], 0x01);
    EXPECT_EQ(value[1], 0x40);

    // The value query left 2 in size, so it is set again; otherwise the call could fail for a
    // short buffer. The time-out then shows that the addition produced a single record.
    size = 648;
    EXPECT_EQ(gentl.EventGetData(hEvent, record.data(), &size, 0), GC_ERR_TIMEOUT);
    EXPECT_EQ(gentl.last_error().text, "Timeout elapsed while waiting for event");
}

} // namespace
