/*
 * Exercises GenApiEvent directly, without a module, a handle map or an initialised library, so a
 * test sees just the queue, the pending kills and the closed state of one object. Records go in
 * through push_id and come out through get_data, while num_in_queue and num_fired read the
 * counters in between. Together the tests fix the order in which GetData decides: closing comes
 * before pending kills, kills before queued records, and the timeout last.
 */
#include "event_test_helpers.h"

#include "gentl_producer/GenApiEvent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace GenTL;
using GenTL::Producer::GenApiEvent;
using GenTL::Producer::GenApiEventData;

constexpr size_t record_size = sizeof(GenApiEventData);

// What one GetData call gave back. The record starts uninitialised, so it may be read only when
// the error is ok.
struct Received {
    Error error;
    GenApiEventData record;
    size_t size = 0;
};

// The default timeout of 0 polls: an empty queue gives GC_ERR_TIMEOUT instead of blocking the
// test.
Received get_data(GenApiEvent& event, uint64_t timeout = 0)
{
    Received received;
    received.size = sizeof received.record;
    received.error = event.GetData(&received.record, &received.size, timeout);
    return received;
}

using EventsTest::info;

// The template argument has to match the type the event reports for the command: size_t for the
// queue length, uint64_t for the fired count.
size_t num_in_queue(GenApiEvent& event) { return info<size_t>(event, EVENT_NUM_IN_QUEUE); }
uint64_t num_fired(GenApiEvent& event) { return info<uint64_t>(event, EVENT_NUM_FIRED); }

// A null payload of length 0 makes a record that carries just the id.
void push_id(GenApiEvent& event, uint64_t id) { event.push_event_data(id, nullptr, 0); }

TEST(EventQueueTest, GetDataRefusesBadArgumentsWithoutTakingARecord)
{
    GenApiEvent event(EVENT_MODULE);
    push_id(event, 1);
    GenApiEventData record;
    // A case with size_given false passes a null piSize. The last two cases show the order of the
    // checks: a null buffer of size 0 is reported as too small, and only with 648 bytes claimed
    // does the null pointer itself count.
    struct Case {
        void* buffer;
        bool size_given;
        size_t size;
        GC_ERROR code;
        std::string message;
    } cases[] = {
        {&record, false, 0, GC_ERR_INVALID_PARAMETER, "piSize == nullptr"},
        {&record, true, 647, GC_ERR_BUFFER_TOO_SMALL, "Buffer too small, expected 648 bytes (647 provided)"},
        {nullptr, true, 0, GC_ERR_BUFFER_TOO_SMALL, "Buffer too small, expected 648 bytes (0 provided)"},
        {nullptr, true, 648, GC_ERR_INVALID_PARAMETER, "pBuffer == nullptr"},
    };
    for (const Case& c : cases) {
        size_t size = c.size;
        const Error error = event.GetData(c.buffer, c.size_given ? &size : nullptr, 0);
        EXPECT_EQ(error.code(), c.code) << c.message;
        EXPECT_EQ(error.message(), c.message);
        // A refused call leaves the caller's size alone; the required 648 appears in the message
        // and is not written back.
        EXPECT_EQ(size, c.size) << c.message;
    }
    EXPECT_EQ(num_in_queue(event), 1u);
}

TEST(EventQueueTest, LargerBufferReceivesOneWholeRecord)
{
    GenApiEvent event(EVENT_MODULE);
    push_id(event, 0x4001);
    std::vector<uint8_t> buffer(1000, 0xEE);
    size_t size = buffer.size();
    ASSERT_TRUE(event.GetData(buffer.data(), &size, 0).ok());
    EXPECT_EQ(size, record_size);
    uint64_t id = 0;
    // The id occupies the first eight bytes of the record. It is copied out because the buffer is
    // a plain byte vector.
    std::memcpy(&id, buffer.data(), sizeof id);
    EXPECT_EQ(id, 0x4001u);
    // The first byte past the record, at index 648, still holds the filler, so the spare room was
    // not written to.
    EXPECT_EQ(buffer[record_size], 0xEE);
    EXPECT_EQ(num_in_queue(event), 0u);
}

TEST(EventQueueTest, ZeroTimeoutPollsAndAFiniteTimeoutElapses)
{
    GenApiEvent event(EVENT_MODULE);
    // Timeouts are in milliseconds: 0 does not wait, 1 waits briefly, and both end with the same
    // error.
    for (uint64_t timeout : {0ull, 1ull}) {
        const Received empty = get_data(event, timeout);
        EXPECT_EQ(empty.error.code(), GC_ERR_TIMEOUT);
        EXPECT_EQ(empty.error.message(), "Timeout elapsed while waiting for event");
    }
    push_id(event, 7);
    const Received queued = get_data(event, 0);
    ASSERT_TRUE(queued.error.ok());
    EXPECT_EQ(queued.record.event_id, 7u);
}

TEST(EventQueueTest, KillAbortsOneCallAndQueuedRecordsFollowInOrder)
{
    GenApiEvent event(EVENT_MODULE);
    push_id(event, 1);
    push_id(event, 2);
    ASSERT_TRUE(event.Kill().ok());
    // Kills add up instead of merging: two kills abort two calls, and the records queued before
    // them are kept.
    ASSERT_TRUE(event.Kill().ok());
    for (int i = 0; i < 2; ++i) {
        const Received aborted = get_data(event);
        EXPECT_EQ(aborted.error.code(), GC_ERR_ABORT);
        // The error carries no message of its own, so text() supplies the general wording for the
        // code.
        EXPECT_EQ(aborted.error.message(), "");
        EXPECT_EQ(aborted.error.text(), "Operation Aborted");
    }
    for (uint64_t id : {1u, 2u}) {
        const Received received = get_data(event);
        ASSERT_TRUE(received.error.ok());
        EXPECT_EQ(received.record.event_id, id);
    }
    EXPECT_EQ(get_data(event).error.code(), GC_ERR_TIMEOUT);
}

TEST(EventQueueTest, FlushEmptiesTheQueueOnly)
{
    GenApiEvent event(EVENT_MODULE);
    push_id(event, 1);
    push_id(event, 2);
    ASSERT_TRUE(event.Kill().ok());
    // Flush discards the two records but neither the pending kill nor the fired count: that stays
    // 2, the next call aborts, and the one after it times out.
    ASSERT_TRUE(event.Flush().ok());
    EXPECT_EQ(num_in_queue(event), 0u);
    EXPECT_EQ(num_fired(event), 2u);
    EXPECT_EQ(get_data(event).error.code(), GC_ERR_ABORT);
    EXPECT_EQ(get_data(event).error.code(), GC_ERR_TIMEOUT);
}

TEST(EventQueueTest, ClosedEventRefusesBeforeDataAndKills)
{
    GenApiEvent event(EVENT_MODULE);
    push_id(event, 1);
    ASSERT_TRUE(event.Kill().ok());
    event.close_by_parent();
    // Closing is not used up as a kill is: three calls in a row are refused, and the one with
    // GENTL_INFINITE returns instead of hanging.
    for (uint64_t timeout : {0ull, 5ull, GENTL_INFINITE}) {
        const Received received = get_data(event, timeout);
        EXPECT_EQ(received.error.code(), GC_ERR_ABORT);
        EXPECT_EQ(received.error.message(), "Event closed by parent.");
    }
    // The record pushed before closing is still counted, although GetData no longer hands it out.
    EXPECT_EQ(num_in_queue(event), 1u);
}

TEST(EventQueueTest, InfoAnswers)
{
    GenApiEvent event(EVENT_REMOTE_DEVICE);
    push_id(event, 1);
    // The last two rows are limits of the type and not of what is queued: 648 bytes for a whole
    // record, 600 for its payload.
    struct Case {
        EVENT_INFO_CMD cmd;
        INFO_DATATYPE type;
        size_t size;
        uint64_t value;
    } cases[] = {
        {EVENT_EVENT_TYPE, INFO_DATATYPE_INT32, 4, EVENT_REMOTE_DEVICE},
        {EVENT_NUM_IN_QUEUE, INFO_DATATYPE_SIZET, sizeof(size_t), 1},
        {EVENT_NUM_FIRED, INFO_DATATYPE_UINT64, 8, 1},
        {EVENT_SIZE_MAX, INFO_DATATYPE_SIZET, sizeof(size_t), 648},
        {EVENT_INFO_DATA_SIZE_MAX, INFO_DATATYPE_SIZET, sizeof(size_t), 600},
    };
    for (const Case& c : cases) {
        INFO_DATATYPE type = 0;
        // Must start at zero: EVENT_EVENT_TYPE writes only 4 of these 8 bytes, and the comparison
        // below reads all 8.
        uint64_t value = 0;
        size_t size = sizeof value;
        ASSERT_TRUE(event.GetInfo(c.cmd, &type, &value, &size).ok()) << c.cmd;
        EXPECT_EQ(type, c.type) << c.cmd;
        EXPECT_EQ(size, c.size) << c.cmd;
        EXPECT_EQ(value, c.value) << c.cmd;
    }
}

TEST(EventQueueTest, InfoRefusals)
{
    GenApiEvent event(EVENT_MODULE);
    INFO_DATATYPE type = 0;
    size_t size = 8;
    // The third case passes an unsupported command with two null pointers and gets "piType ==
    // nullptr": the pointers are checked before the command, and piType before piSize.
    struct Case {
        EVENT_INFO_CMD cmd;
        INFO_DATATYPE* type;
        size_t* size;
        GC_ERROR code;
        std::string message;
    } cases[] = {
        {EVENT_NUM_FIRED, nullptr, &size, GC_ERR_INVALID_PARAMETER, "piType == nullptr"},
        {EVENT_NUM_FIRED, &type, nullptr, GC_ERR_INVALID_PARAMETER, "piSize == nullptr"},
        {EVENT_INFO_CUSTOM_ID, nullptr, nullptr, GC_ERR_INVALID_PARAMETER, "piType == nullptr"},
        {EVENT_INFO_CUSTOM_ID, &type, &size, GC_ERR_NOT_IMPLEMENTED, ""},
        {5, &type, &size, GC_ERR_NOT_IMPLEMENTED, ""},
    };
    for (const Case& c : cases) {
        const Error error = event.GetInfo(c.cmd, c.type, nullptr, c.size);
        EXPECT_EQ(error.code(), c.code) << c.message;
        EXPECT_EQ(error.message(), c.message);
    }
}

} // namespace
