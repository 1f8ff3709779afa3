// Buffers, queues and acquisition of the generic data stream, through the C API.
#include "ApiHelpers.h"

#include <cstring>

namespace StreamTest {
namespace {

using namespace GenTL;

// Every test on this fixture starts with a stream opened with the default arguments. Tests that
// need other arguments derive from StreamTestBase and call open themselves.
class DataStream : public StreamTestBase {
protected:
    void SetUp() override { open(); }
};

TEST_F(DataStream, InputQueueIsServedNewestFirstAndFlushToOutputKeepsThatOrder)
{
    const std::vector<BUFFER_HANDLE> buffers = alloc_buffers(hStream, 3); // A, B, C
    const EVENT_HANDLE event = register_new_buffer_event(hStream);
    for (BUFFER_HANDLE buffer : buffers)
        ASSERT_EQ(DSQueueBuffer(hStream, buffer), GC_ERR_SUCCESS);

    // No acquisition was started: fill_one takes, fills and delivers on the calling thread, and
    // the delivery counts all the same.
    ASSERT_TRUE(stream->fill_one());
    EXPECT_EQ(next_buffer(event)->BufferHandle, buffers[2]); // the filler took C
    EXPECT_EQ(stream_info<uint64_t>(hStream, STREAM_INFO_NUM_DELIVERED), 1u);

    // C goes back in as the newest, so the input queue is A, B, C again and the flush hands over
    // C, B, A.
    ASSERT_EQ(DSQueueBuffer(hStream, buffers[2]), GC_ERR_SUCCESS);
    ASSERT_EQ(DSFlushQueue(hStream, ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
    for (size_t expected : {2, 1, 0}) {
        const auto delivered = next_buffer(event);
        ASSERT_TRUE(delivered);
        EXPECT_EQ(delivered->BufferHandle, buffers[expected]);
        // alloc_buffers gives each buffer its index plus one as the private pointer, so A carries
        // 1 and C carries 3.
        EXPECT_EQ(delivered->pUserPointer, reinterpret_cast<void*>(expected + 1));
        // Flushed buffers hold no new frame. This includes C, whose earlier fill must not show
        // through after it was queued again.
        EXPECT_FALSE(buffer_info<bool8_t>(hStream, buffers[expected], BUFFER_INFO_NEW_DATA));
    }
    EXPECT_FALSE(next_buffer(event));
    // Flushing fires events but is no delivery: the count stays at 1 while the event has fired 1 +
    // 3 = 4 times.
    EXPECT_EQ(stream_info<uint64_t>(hStream, STREAM_INFO_NUM_DELIVERED), 1u);
    uint64_t fired = 0;
    INFO_DATATYPE type{};
    size_t size = sizeof fired;
    ASSERT_EQ(EventGetInfo(event, EVENT_NUM_FIRED, &type, &fired, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(fired, 4u);
}

TEST_F(DataStream, TakesCountLostFramesOnlyWhenAsked)
{
    // Both calls find the input queue empty, but only the take made by fill_one counts as an
    // underrun. Neither counts as started, since no buffer was taken.
    EXPECT_FALSE(stream->give_back_one()); // not counted
    EXPECT_EQ(stream_info<uint64_t>(hStream, STREAM_INFO_NUM_UNDERRUN), 0u);
    EXPECT_FALSE(stream->fill_one()); // counted
    EXPECT_EQ(stream_info<uint64_t>(hStream, STREAM_INFO_NUM_UNDERRUN), 1u);
    EXPECT_EQ(stream_info<size_t>(hStream, STREAM_INFO_NUM_STARTED), 0u);
}

TEST_F(DataStream, BufferGivenBackUnfilledIsQueuedAgain)
{
    const std::vector<BUFFER_HANDLE> buffers = alloc_buffers(hStream, 1);
    ASSERT_EQ(DSQueueBuffer(hStream, buffers[0]), GC_ERR_SUCCESS);
    ASSERT_TRUE(stream->give_back_one());
    EXPECT_EQ(stream_info<size_t>(hStream, STREAM_INFO_NUM_QUEUED), 1u);
    // The started count records takes, not finished frames, so it stays at 1 after the buffer has
    // returned to the input queue.
    EXPECT_EQ(stream_info<size_t>(hStream, STREAM_INFO_NUM_STARTED), 1u);
    EXPECT_TRUE(buffer_info<bool8_t>(hStream, buffers[0], BUFFER_INFO_IS_QUEUED));
}

TEST_F(DataStream, QueueAndRevokeRefuseBuffersInUseAndUnknownHandles)
{
    const std::vector<BUFFER_HANDLE> buffers = alloc_buffers(hStream, 1);
    int never_announced = 0;
    ASSERT_EQ(DSQueueBuffer(hStream, buffers[0]), GC_ERR_SUCCESS);
    // Queueing and revoking meet the same state here but answer with different codes: resource in
    // use for the one, busy for the other.
    EXPECT_GENTL_ERROR(DSQueueBuffer(hStream, buffers[0]), GC_ERR_RESOURCE_IN_USE, "hBuffer is in input queue");
    EXPECT_GENTL_ERROR(DSRevokeBuffer(hStream, buffers[0], nullptr, nullptr), GC_ERR_BUSY,
                       "hBuffer is in input queue");
    EXPECT_GENTL_ERROR(DSQueueBuffer(hStream, &never_announced), GC_ERR_INVALID_HANDLE, "Unknown hBuffer");
    EXPECT_GENTL_ERROR(DSRevokeBuffer(hStream, &never_announced, nullptr, nullptr), GC_ERR_INVALID_HANDLE,
                       "hBuffer was not announced");
    // All output pointers are null too, so the unknown buffer has to be reported before they are
    // looked at.
    EXPECT_GENTL_ERROR(DSGetBufferInfo(hStream, &never_announced, BUFFER_INFO_BASE, nullptr, nullptr, nullptr),
                       GC_ERR_INVALID_HANDLE, "Unknown hBuffer");

    // Takes the buffer out of the input queue without finishing it. The returned pointer is
    // dropped at once, and the stream must still know the buffer as being filled.
    ASSERT_EQ(stream->queue_buffer_from_input_to_filling(false)->handle(), buffers[0]);
    EXPECT_GENTL_ERROR(DSQueueBuffer(hStream, buffers[0]), GC_ERR_RESOURCE_IN_USE, "hBuffer is being filled");
}

TEST_F(DataStream, RevokeShiftsLaterIndicesAndReturnsOnlyUserMemory)
{
    // Aligned to the 16 bytes that the stream reports as its buffer alignment.
    alignas(16) std::byte user_memory[32];
    BUFFER_HANDLE user = nullptr;
    // The address of the handle variable doubles as a private pointer that is easy to recognise
    // when the revoke returns it.
    ASSERT_EQ(DSAnnounceBuffer(hStream, user_memory, sizeof user_memory, &user, &user), GC_ERR_SUCCESS);
    EXPECT_GENTL_ERROR(DSAnnounceBuffer(hStream, user_memory, sizeof user_memory, nullptr, &user),
                       GC_ERR_RESOURCE_IN_USE, "pBuffer already announced");
    const std::vector<BUFFER_HANDLE> owned = alloc_buffers(hStream, 2);

    void* memory = &memory;
    void* priv = nullptr;
    ASSERT_EQ(DSRevokeBuffer(hStream, user, &memory, &priv), GC_ERR_SUCCESS);
    EXPECT_EQ(memory, user_memory);
    EXPECT_EQ(priv, &user);

    BUFFER_HANDLE found = nullptr;
    // The user buffer had index 0. With it gone, the two others move down to 0 and 1, which makes
    // index 2 invalid.
    ASSERT_EQ(DSGetBufferID(hStream, 0, &found), GC_ERR_SUCCESS);
    EXPECT_EQ(found, owned[0]);
    EXPECT_GENTL_ERROR(DSGetBufferID(hStream, 2, &found), GC_ERR_INVALID_INDEX, "Unexpected iIndex");

    ASSERT_EQ(DSRevokeBuffer(hStream, owned[0], &memory, &priv), GC_ERR_SUCCESS);
    // The variable still held user_memory from the first revoke, so the null shows that the call
    // overwrote it. Memory the stream allocated is not handed to the caller; the private pointer
    // still is.
    EXPECT_EQ(memory, nullptr);
    EXPECT_EQ(priv, reinterpret_cast<void*>(1));
}

TEST_F(DataStream, OwnMemoryIsAlignedAndFreshBuffersDescribeNothing)
{
    // 13 is no multiple of 16, so the alignment cannot follow from the size, and the size must be
    // reported as requested, not rounded up.
    const std::vector<BUFFER_HANDLE> buffers = alloc_buffers(hStream, 3, 13);
    for (BUFFER_HANDLE buffer : buffers) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer_info<void*>(hStream, buffer, BUFFER_INFO_BASE)) % 16, 0u);
        EXPECT_EQ(buffer_info<uint64_t>(hStream, buffer, BUFFER_INFO_PIXELFORMAT_NAMESPACE),
                  uint64_t(PIXELFORMAT_NAMESPACE_PFNC_32BIT));
        EXPECT_FALSE(buffer_info<bool8_t>(hStream, buffer, BUFFER_INFO_IS_QUEUED));
        EXPECT_EQ(buffer_info<size_t>(hStream, buffer, BUFFER_INFO_SIZE), 13u);
    }
    char tl_type[32] = {};
    INFO_DATATYPE type{};
    size_t size = sizeof tl_type;
    ASSERT_EQ(DSGetBufferInfo(hStream, buffers[0], BUFFER_INFO_TLTYPE, &type, tl_type, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(tl_type, "Custom");
    EXPECT_EQ(stream_info<size_t>(hStream, STREAM_INFO_BUF_ALIGNMENT), 16u);
}

TEST_F(DataStream, StackedBufferInfoAnswersEachRecord)
{
    const std::vector<BUFFER_HANDLE> buffers = alloc_buffers(hStream, 1, 40);
    size_t size_value = 0;
    uint64_t unused = 0;
    // Each record starts with the opposite of the result it should get, so a record that the call
    // skipped would fail the checks.
    DS_BUFFER_INFO_STACKED infos[2] = {
        {BUFFER_INFO_SIZE, INFO_DATATYPE_UNKNOWN, &size_value, sizeof size_value, GC_ERR_ERROR},
        {BUFFER_INFO_FILENAME, INFO_DATATYPE_UNKNOWN, &unused, sizeof unused, GC_ERR_SUCCESS},
    };
    // The call succeeds as a whole even though its second record fails; a caller has to look at
    // iResult in each record.
    ASSERT_EQ(DSGetBufferInfoStacked(hStream, buffers[0], infos, 2), GC_ERR_SUCCESS);
    EXPECT_EQ(size_value, 40u);
    EXPECT_EQ(infos[0].iResult, GC_ERR_SUCCESS);
    EXPECT_EQ(infos[0].iType, INFO_DATATYPE_SIZET);
    EXPECT_EQ(infos[1].iResult, GC_ERR_NOT_IMPLEMENTED);
    EXPECT_GENTL_ERROR(DSGetBufferInfoStacked(hStream, buffers[0], infos, 0), GC_ERR_INVALID_PARAMETER,
                       "iNumInfos == 0");
}

TEST_F(DataStream, FlushAllToInputQueuesInAnnouncementOrderAndDiscardEmptiesBothQueues)
{
    const std::vector<BUFFER_HANDLE> buffers = alloc_buffers(hStream, 3);
    const EVENT_HANDLE event = register_new_buffer_event(hStream);
    ASSERT_EQ(DSQueueBuffer(hStream, buffers[0]), GC_ERR_SUCCESS);
    ASSERT_EQ(DSQueueBuffer(hStream, buffers[1]), GC_ERR_SUCCESS);
    ASSERT_TRUE(stream->fill_one()); // buffers[1] waits in the output queue

    // Moves the queued buffer, the delivered one and the one never queued, in the order they were
    // announced. That makes buffers[2] the newest and so the next to be taken.
    ASSERT_EQ(DSFlushQueue(hStream, ACQ_QUEUE_ALL_TO_INPUT), GC_ERR_SUCCESS);
    EXPECT_EQ(stream_info<size_t>(hStream, STREAM_INFO_NUM_QUEUED), 3u);
    EXPECT_EQ(stream_info<size_t>(hStream, STREAM_INFO_NUM_AWAIT_DELIVERY), 0u);
    ASSERT_TRUE(stream->fill_one());
    // The event for buffers[1] was never collected. Getting buffers[2] here shows that the flush
    // also withdrew that pending delivery.
    EXPECT_EQ(next_buffer(event)->BufferHandle, buffers[2]); // the last announced is taken first

    // Puts buffers[1] in the output queue and leaves buffers[0] in the input queue, so that the
    // discard has something to remove from both.
    ASSERT_TRUE(stream->fill_one());
    ASSERT_EQ(DSFlushQueue(hStream, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
    EXPECT_EQ(stream_info<size_t>(hStream, STREAM_INFO_NUM_QUEUED), 0u);
    EXPECT_EQ(stream_info<size_t>(hStream, STREAM_INFO_NUM_AWAIT_DELIVERY), 0u);
    for (BUFFER_HANDLE buffer : buffers)
        EXPECT_FALSE(buffer_info<bool8_t>(hStream, buffer, BUFFER_INFO_IS_QUEUED));

    ASSERT_EQ(DSQueueBuffer(hStream, buffers[0]), GC_ERR_SUCCESS);
    // Adds only the two buffers that are in no queue. buffers[0] is already there and must not be
    // added twice, hence 3 and not 4.
    ASSERT_EQ(DSFlushQueue(hStream, ACQ_QUEUE_UNQUEUED_TO_INPUT), GC_ERR_SUCCESS);
    EXPECT_EQ(stream_info<size_t>(hStream, STREAM_INFO_NUM_QUEUED), 3u);
    EXPECT_GENTL_ERROR(DSFlushQueue(hStream, 5), GC_ERR_NOT_IMPLEMENTED, "Function is not implemented");
}

TEST_F(DataStream, FlushAllToInputLeavesBuffersBeingFilledToTheirFiller)
{
    const std::vector<BUFFER_HANDLE> buffers = alloc_buffers(hStream, 2);
    const EVENT_HANDLE event = register_new_buffer_event(hStream);
    for (BUFFER_HANDLE buffer : buffers)
        ASSERT_EQ(DSQueueBuffer(hStream, buffer), GC_ERR_SUCCESS);
    // Held outside a frame, as a worker of a derived stream may hold it.
    const std::shared_ptr<Buffer> held = stream->queue_buffer_from_input_to_filling(false);

    // The filler holds buffers[1], the newest. Queueing it here as well would put one buffer in
    // two places, so only buffers[0] is in the input queue afterwards.
    ASSERT_EQ(DSFlushQueue(hStream, ACQ_QUEUE_ALL_TO_INPUT), GC_ERR_SUCCESS);
    EXPECT_EQ(stream_info<size_t>(hStream, STREAM_INFO_NUM_QUEUED), 1u);
    EXPECT_EQ(held->status(), BufferStatus::filling);

    // The held buffer is delivered first and buffers[0] after it; events report deliveries oldest
    // first, unlike the input queue.
    stream->queue_buffer_from_filling_to_output(held);
    ASSERT_TRUE(stream->fill_one());
    EXPECT_EQ(next_buffer(event)->BufferHandle, held->handle());
    EXPECT_EQ(next_buffer(event)->BufferHandle, buffers[0]);
    EXPECT_FALSE(next_buffer(event)); // each delivered once
}

TEST_F(DataStream, StartAndStopCheckTheirFlagsAndState)
{
    // Five buffers meet the announced minimum, so the starts below are not refused for want of
    // buffers.
    alloc_buffers(hStream, 5);
    EXPECT_GENTL_ERROR(DSStartAcquisition(hStream, 1, 1), GC_ERR_NOT_IMPLEMENTED, "Unexpected iStartFlags (1)");
    EXPECT_GENTL_ERROR(DSStopAcquisition(hStream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_RESOURCE_IN_USE,
                       "Acquisition not running");
    ASSERT_EQ(DSStartAcquisition(hStream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    // The acquisition is already running, so this also shows that a count of zero is reported
    // before the running state.
    EXPECT_GENTL_ERROR(DSStartAcquisition(hStream, ACQ_START_FLAGS_DEFAULT, 0), GC_ERR_INVALID_PARAMETER,
                       "iNumToAcquire == 0");
    EXPECT_GENTL_ERROR(DSStartAcquisition(hStream, ACQ_START_FLAGS_DEFAULT, 1), GC_ERR_RESOURCE_IN_USE,
                       "Acquisition already started");
    EXPECT_TRUE(stream_info<bool8_t>(hStream, STREAM_INFO_IS_GRABBING));
    // A refused stop must leave the acquisition running, or the stop that follows would fail.
    EXPECT_GENTL_ERROR(DSStopAcquisition(hStream, 2), GC_ERR_NOT_IMPLEMENTED, "Unexpected iStopFlags (2)");
    ASSERT_EQ(DSStopAcquisition(hStream, ACQ_STOP_FLAGS_KILL), GC_ERR_SUCCESS);
    EXPECT_FALSE(stream_info<bool8_t>(hStream, STREAM_INFO_IS_GRABBING));
    // Three starts and two stops were refused in this test, and none of them may reach the hooks
    // of the derived stream.
    EXPECT_EQ(stream->start_calls, 1);
    EXPECT_EQ(stream->stop_calls, 1);
}

TEST_F(DataStream, AcquisitionEndsAfterTheRequestedNumberOfDeliveries)
{
    const std::vector<BUFFER_HANDLE> buffers = alloc_buffers(hStream, 5);
    const EVENT_HANDLE event = register_new_buffer_event(hStream);
    ASSERT_EQ(DSStartAcquisition(hStream, ACQ_START_FLAGS_DEFAULT, 3), GC_ERR_SUCCESS);
    // From here on a second thread takes the buffers, so the waits for a delivery that must come
    // have no time limit.
    stream->start_filler();
    // One buffer at a time, so that each delivery can be seen on its own.
    for (size_t delivery = 1; delivery <= 3; ++delivery) {
        ASSERT_EQ(DSQueueBuffer(hStream, buffers[delivery - 1]), GC_ERR_SUCCESS);
        ASSERT_TRUE(next_buffer(event, GENTL_INFINITE));
        // The third delivery ends the acquisition by itself. The flag must already be off when the
        // event for that buffer can be seen, so a client needs no further wait.
        EXPECT_EQ(stream_info<bool8_t>(hStream, STREAM_INFO_IS_GRABBING) != 0, delivery < 3) << delivery;
        EXPECT_EQ(stream_info<uint64_t>(hStream, STREAM_INFO_NUM_DELIVERED), delivery);
    }
    // Nothing beyond the count: a buffer queued now waits for the next start, and no take counts as lost.
    const auto underruns = stream_info<uint64_t>(hStream, STREAM_INFO_NUM_UNDERRUN);
    ASSERT_EQ(DSQueueBuffer(hStream, buffers[3]), GC_ERR_SUCCESS);
    // That nothing arrives can only be checked for a limited time, so this wait has a timeout.
    EXPECT_FALSE(next_buffer(event, 100));
    EXPECT_FALSE(stream_info<bool8_t>(hStream, STREAM_INFO_IS_GRABBING));
    EXPECT_EQ(stream_info<size_t>(hStream, STREAM_INFO_NUM_STARTED), 3u);
    EXPECT_EQ(stream_info<uint64_t>(hStream, STREAM_INFO_NUM_UNDERRUN), underruns);
    // No stop is needed after the automatic end. The buffer that was left waiting is delivered
    // without being queued again.
    EXPECT_EQ(DSStartAcquisition(hStream, ACQ_START_FLAGS_DEFAULT, 3), GC_ERR_SUCCESS);
    ASSERT_TRUE(next_buffer(event, GENTL_INFINITE));
    // The delivered count begins again with each start, whereas the started count carries on:
    // three takes before and one now make 4.
    EXPECT_EQ(stream_info<uint64_t>(hStream, STREAM_INFO_NUM_DELIVERED), 1u);
    EXPECT_EQ(stream_info<size_t>(hStream, STREAM_INFO_NUM_STARTED), 4u);
    stream->stop_filler();
}

// A buffer taken before the count was reached and finished after it goes back to the input queue.
TEST_F(DataStream, ABufferFinishedAfterTheCountWaitsInTheInputQueue)
{
    const std::vector<BUFFER_HANDLE> buffers = alloc_buffers(hStream, 5);
    const EVENT_HANDLE event = register_new_buffer_event(hStream);
    ASSERT_EQ(DSStartAcquisition(hStream, ACQ_START_FLAGS_DEFAULT, 1), GC_ERR_SUCCESS);
    ASSERT_EQ(DSQueueBuffer(hStream, buffers[0]), GC_ERR_SUCCESS);
    ASSERT_EQ(DSQueueBuffer(hStream, buffers[1]), GC_ERR_SUCCESS);
    // Takes buffers[1], the newest, before the count is reached. fill_one then delivers
    // buffers[0], which completes the requested single frame.
    const auto late = stream->queue_buffer_from_input_to_filling(false);
    ASSERT_TRUE(stream->fill_one());
    ASSERT_TRUE(next_buffer(event));
    // The acquisition has ended by now, so finishing this buffer returns it to the input queue: no
    // event, the delivered count still 1, and one buffer queued.
    stream->queue_buffer_from_filling_to_output(late);
    EXPECT_FALSE(next_buffer(event));
    EXPECT_EQ(stream_info<uint64_t>(hStream, STREAM_INFO_NUM_DELIVERED), 1u);
    EXPECT_EQ(stream_info<size_t>(hStream, STREAM_INFO_NUM_QUEUED), 1u);
    // A buffer is waiting, but an acquisition that has reached its count gives none to the filler.
    EXPECT_FALSE(stream->fill_one());
    // The stop after the automatic end is accepted once.
    EXPECT_EQ(DSStopAcquisition(hStream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    // The first stop acknowledged the automatic end and this one finds nothing to stop. After
    // that, fill_one delivers again as it does on a stream that was never started.
    EXPECT_EQ(DSStopAcquisition(hStream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_RESOURCE_IN_USE);
    EXPECT_TRUE(stream->fill_one());
    EXPECT_TRUE(next_buffer(event));
}

struct AnnounceMinimumCase {
    bool exclusive;
    size_t announced;
    GC_ERROR expected;
};

class AnnounceMinimum : public StreamTestBase, public testing::WithParamInterface<AnnounceMinimumCase> {};

TEST_P(AnnounceMinimum, ExclusiveInitialisationRelaxesTheMinimumToTwo)
{
    const AnnounceMinimumCase& c = GetParam();
    open(c.exclusive);
    alloc_buffers(hStream, c.announced);
    if (c.expected == GC_ERR_SUCCESS) {
        EXPECT_EQ(DSStartAcquisition(hStream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    } else {
        // The text names 5 in every refused case, even for the exclusive mode with one buffer,
        // where the limit applied is 2.
        EXPECT_GENTL_ERROR(DSStartAcquisition(hStream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), c.expected,
                           "Number of announced buffers < BUF_ANNOUNCE_MIN (5)");
        EXPECT_FALSE(stream_info<bool8_t>(hStream, STREAM_INFO_IS_GRABBING));
    }
    // The reported minimum is 5 in both modes, although an exclusive start accepts fewer.
    EXPECT_EQ(stream_info<size_t>(hStream, STREAM_INFO_BUF_ANNOUNCE_MIN), 5u);
}

// The cases sit on both sides of each limit: 2 and 1 for exclusive, 5 and 4 for shared
// initialisation.
INSTANTIATE_TEST_SUITE_P(Modes, AnnounceMinimum,
                         testing::Values(AnnounceMinimumCase{true, 4, GC_ERR_SUCCESS},
                                         AnnounceMinimumCase{true, 2, GC_ERR_SUCCESS},
                                         AnnounceMinimumCase{true, 1, GC_ERR_INVALID_BUFFER},
                                         AnnounceMinimumCase{false, 4, GC_ERR_INVALID_BUFFER},
                                         AnnounceMinimumCase{false, 1, GC_ERR_INVALID_BUFFER},
                                         AnnounceMinimumCase{false, 5, GC_ERR_SUCCESS}));

TEST_F(DataStream, QueueCountsIncludeBuffersBeingFilled)
{
    const std::vector<BUFFER_HANDLE> buffers = alloc_buffers(hStream, 4);
    for (BUFFER_HANDLE buffer : buffers)
        ASSERT_EQ(DSQueueBuffer(hStream, buffer), GC_ERR_SUCCESS);
    ASSERT_TRUE(stream->fill_one());
    const std::shared_ptr<Buffer> held = stream->queue_buffer_from_input_to_filling(false);
    // Of four buffers one is delivered and one is held, so this count is 2. The combined query
    // below gives 3 for the same state, because it adds the buffer being filled.
    EXPECT_EQ(stream_info<size_t>(hStream, STREAM_INFO_NUM_QUEUED), 2u);

    size_t counts[3] = {};
    INFO_DATATYPE type{};
    // One byte short of three size_t values, to show that a partial answer is refused. The size is
    // then set again, since the failed call may have changed it.
    size_t size = sizeof counts - 1;
    EXPECT_GENTL_ERROR(DSGetInfo(hStream, STREAM_INFO_HCY_NUM_ANNOUNCED_QUEUED_AWAITDELIVERY, &type, counts, &size),
                       GC_ERR_BUFFER_TOO_SMALL, "Buffer too small");
    size = sizeof counts;
    ASSERT_EQ(DSGetInfo(hStream, STREAM_INFO_HCY_NUM_ANNOUNCED_QUEUED_AWAITDELIVERY, &type, counts, &size),
              GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_HCY_SIZET3);
    EXPECT_EQ(counts[0], 4u);
    EXPECT_EQ(counts[1], 3u);
    EXPECT_EQ(counts[2], 1u);
    // Gives the buffer back so that none is left with a filler when the test ends.
    stream->queue_buffer_from_filling_to_input(held);
}

TEST_F(DataStream, CloseReleasesBuffersButNotOneItsFillerStillHolds)
{
    const std::vector<BUFFER_HANDLE> buffers = alloc_buffers(hStream, 2);
    for (BUFFER_HANDLE buffer : buffers)
        ASSERT_EQ(DSQueueBuffer(hStream, buffer), GC_ERR_SUCCESS);
    const std::shared_ptr<Buffer> held = stream->queue_buffer_from_input_to_filling(false);

    ASSERT_EQ(DSClose(hStream), GC_ERR_SUCCESS);
    EXPECT_GENTL_ERROR(DSClose(hStream), GC_ERR_INVALID_HANDLE, "Unknown hDataStream");
    // The shared pointer keeps the buffer and its memory alive after the close. A stream that
    // freed the memory while closing would make this write go to released storage.
    std::memset(held->memory(), 0x5A, held->size()); // still the filler's to write
    // A late finish on a closed stream must be harmless: the buffer joins no queue and its status
    // falls back to announced.
    stream->queue_buffer_from_filling_to_output(held);
    EXPECT_EQ(held->status(), BufferStatus::announced);
    // The test holds the only reference left, so the stream has let go of the buffer and its
    // memory is released together with this pointer.
    EXPECT_EQ(held.use_count(), 1); // dropped, not delivered
}

} // namespace
} // namespace StreamTest
