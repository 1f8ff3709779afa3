// The stream's new-buffer event, through the event functions.
#include "ApiHelpers.h"

#include "gentl_producer/ExportFrame.h"

#include <thread>

namespace StreamTest {
namespace {

using namespace GenTL;

// Each test starts with an open stream, two buffers and a registered event. No record waits until
// a test calls deliver_both, so each test decides when the event has something to give.
class NewBuffer : public StreamTestBase {
protected:
    void SetUp() override
    {
        // open() must come first, since the two calls after it need hStream.
        open();
        buffers = alloc_buffers(hStream, 2);
        event = register_new_buffer_event(hStream);
    }

    // Both buffers delivered: the older one is buffers[1], the newest queued.
    void deliver_both()
    {
        // The ASSERT_ macros return from the enclosing function, so this helper has to stay void,
        // and a failure here ends the helper but not the test that called it.
        for (BUFFER_HANDLE buffer : buffers)
            ASSERT_EQ(DSQueueBuffer(hStream, buffer), GC_ERR_SUCCESS);
        ASSERT_TRUE(stream->fill_one());
        ASSERT_TRUE(stream->fill_one());
    }

    // T has to be the type the command writes, because its size is what the call is told it may
    // fill.
    template <typename T>
    T event_info(EVENT_INFO_CMD cmd)
    {
        T value{};
        INFO_DATATYPE type{};
        size_t size = sizeof value;
        EXPECT_EQ(EventGetInfo(event, cmd, &type, &value, &size), GC_ERR_SUCCESS);
        return value;
    }

    // The event as a consumer call inside the event holds it.
    std::shared_ptr<IEvent> held_event() const
    {
        // The lookup turns the handle into shared ownership, so the object stays usable after its
        // handle has been unregistered. A failed lookup becomes a null pointer, which the tests
        // assert against before they use it.
        auto found = Producer::lookup_module<IEvent>(event, "hEvent");
        return found ? *found : nullptr;
    }

    std::vector<BUFFER_HANDLE> buffers;
    EVENT_HANDLE event = nullptr;
};

TEST_F(NewBuffer, DeliversOldestFirstAndPollsWithTimeoutZero)
{
    deliver_both();
    EXPECT_EQ(event_info<size_t>(EVENT_NUM_IN_QUEUE), 2u);
    EXPECT_EQ(next_buffer(event)->BufferHandle, buffers[1]);
    EXPECT_EQ(next_buffer(event)->BufferHandle, buffers[0]);
    EVENT_NEW_BUFFER_DATA data{};
    size_t size = sizeof data;
    EXPECT_GENTL_ERROR(EventGetData(event, &data, &size, 0), GC_ERR_TIMEOUT, "Timeout elapsed while waiting for event");
    // The fired count covers both deliveries although both are already taken, and the poll that
    // timed out added nothing to it.
    EXPECT_EQ(event_info<uint64_t>(EVENT_NUM_FIRED), 2u);
    EXPECT_EQ(event_info<size_t>(EVENT_SIZE_MAX), sizeof(EVENT_NEW_BUFFER_DATA));
    EXPECT_EQ(event_info<int32_t>(EVENT_EVENT_TYPE), EVENT_NEW_BUFFER);
}

// A kill takes precedence over waiting records but consumes none: the first call after it aborts,
// and the second still gets the oldest delivery.
TEST_F(NewBuffer, KillEndsOneCallBeforeWaitingBuffers)
{
    deliver_both();
    ASSERT_EQ(EventKill(event), GC_ERR_SUCCESS);
    EVENT_NEW_BUFFER_DATA data{};
    size_t size = sizeof data;
    EXPECT_GENTL_ERROR(EventGetData(event, &data, &size, 0), GC_ERR_ABORT, "Operation Aborted");
    EXPECT_EQ(next_buffer(event)->BufferHandle, buffers[1]);
}

TEST_F(NewBuffer, TooSmallRecordTakesNothing)
{
    deliver_both();
    EVENT_NEW_BUFFER_DATA data{};
    // One byte short is the closest failing size, so this pins the exact limit.
    size_t size = sizeof data - 1;
    EXPECT_GENTL_ERROR(EventGetData(event, &data, &size, 0), GC_ERR_BUFFER_TOO_SMALL,
                       fmt::format("Buffer too small, expected {} bytes ({} provided)", sizeof data, sizeof data - 1));
    EXPECT_EQ(event_info<size_t>(EVENT_NUM_IN_QUEUE), 2u);
}

// Flushing empties the queue from 2 to 0, while the fired count is a running total and stays at 2.
// Both buffers must then be accepted for queueing again, which shows that the event no longer
// holds them.
TEST_F(NewBuffer, FlushReleasesWaitingBuffersAndKeepsTheFiredCount)
{
    deliver_both();
    ASSERT_EQ(EventFlush(event), GC_ERR_SUCCESS);
    EXPECT_EQ(event_info<size_t>(EVENT_NUM_IN_QUEUE), 0u);
    EXPECT_EQ(event_info<uint64_t>(EVENT_NUM_FIRED), 2u);
    for (BUFFER_HANDLE buffer : buffers)
        EXPECT_EQ(DSQueueBuffer(hStream, buffer), GC_ERR_SUCCESS);
}

// The record is the first delivery, that of buffers[1], so the handle and the pointer value 2 both
// belong to that buffer.
TEST_F(NewBuffer, DataInfoDecodesTheRecord)
{
    deliver_both();
    const EVENT_NEW_BUFFER_DATA data = *next_buffer(event);
    uint64_t number = 0;
    void* pointer = nullptr;
    INFO_DATATYPE type{};
    size_t size = sizeof number;
    ASSERT_EQ(EventGetDataInfo(event, &data, sizeof data, EVENT_DATA_NUMID, &type, &number, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(number, reinterpret_cast<uintptr_t>(data.BufferHandle));
    // The size is both input and output, so it is set again for the pointer before the next call.
    size = sizeof pointer;
    ASSERT_EQ(EventGetDataInfo(event, &data, sizeof data, EVENT_DATA_VALUE, &type, &pointer, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(pointer, reinterpret_cast<void*>(2));
    EXPECT_GENTL_ERROR(EventGetDataInfo(event, &data, sizeof data - 1, EVENT_DATA_ID, &type, &pointer, &size),
                       GC_ERR_INVALID_PARAMETER, fmt::format("iInSize too small. Expected {} bytes.", sizeof data));
}

// The waiter calls the held object directly instead of going through the handle, which
// unregistering ends. It may start waiting before or after the unregistering, and both orders must
// give the same abort and message.
TEST_F(NewBuffer, UnregisteringEndsAWaitWithoutLimit)
{
    const std::shared_ptr<IEvent> held = held_event();
    ASSERT_NE(held, nullptr);
    std::thread waiter([&] {
        EVENT_NEW_BUFFER_DATA data{};
        size_t size = sizeof data;
        const Error result = held->GetData(&data, &size, GENTL_INFINITE);
        EXPECT_EQ(result.code(), GC_ERR_ABORT);
        EXPECT_EQ(result.message(), "Event closed by parent.");
    });
    ASSERT_EQ(GCUnregisterEvent(hStream, EVENT_NEW_BUFFER), GC_ERR_SUCCESS);
    waiter.join();
}

TEST_F(NewBuffer, EventThatOutlivesItsStreamAnswersClosed)
{
    const std::shared_ptr<IEvent> held = held_event();
    ASSERT_NE(held, nullptr);
    deliver_both();
    std::thread waiter([&] {
        EVENT_NEW_BUFFER_DATA data{};
        size_t size = sizeof data;
        // A default Error counts as ok, so the loop makes at least one call.
        Error result;
        while (result.ok()) // the two waiting buffers first
            result = held->GetData(&data, &size, GENTL_INFINITE);
        EXPECT_EQ(result.message(), "Event closed by parent.");
    });
    ASSERT_EQ(DSClose(hStream), GC_ERR_SUCCESS);
    // The waiter is joined only after this, so its call may still be running while the stream is
    // destroyed.
    stream.reset(); // the stream is gone
    waiter.join();

    EVENT_NEW_BUFFER_DATA data{};
    size_t size = sizeof data;
    EXPECT_EQ(held->GetData(&data, &size, 0).message(), "Event closed by parent.");
    // Starting from 99 shows that the zero checked below was written by the call.
    size_t queued = 99;
    INFO_DATATYPE type{};
    size = sizeof queued;
    ASSERT_EQ(held->GetInfo(EVENT_NUM_IN_QUEUE, &type, &queued, &size).code(), GC_ERR_SUCCESS);
    EXPECT_EQ(queued, 0u);
    EXPECT_EQ(held->Flush().code(), GC_ERR_SUCCESS);
}

} // namespace
} // namespace StreamTest
