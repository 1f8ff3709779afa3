#include "stream_buffer_flow_support.h"

#include <chrono>
#include <thread>

using namespace GenTL;
using namespace std::chrono_literals;

namespace {

struct flush_case {
    const char* name;
    ACQ_QUEUE_TYPE operation;
};

class FlushToInput : public DirectoryStream, public testing::WithParamInterface<flush_case> {};

// The directory source refuses buffers while it does not run; the refused ones stay queued.
TEST_P(FlushToInput, QueuesEveryBufferOfAStoppedStream)
{
    const auto buffers = announce(5);
    ASSERT_EQ(DSFlushQueue(ds, GetParam().operation), GC_ERR_SUCCESS);
    EXPECT_EQ(stream_info(STREAM_INFO_NUM_QUEUED), 5u);
    ASSERT_TRUE(stream->start_acquisition_thread().ok());
    EXPECT_NE(next_buffer(5000), nullptr);
    stream->stop_acquisition_thread();
    ASSERT_EQ(DSFlushQueue(ds, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
    for (const auto buffer : buffers)
        EXPECT_EQ(DSRevokeBuffer(ds, buffer, nullptr, nullptr), GC_ERR_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Operations, FlushToInput,
                         testing::Values(flush_case{"AllToInput", ACQ_QUEUE_ALL_TO_INPUT},
                                         flush_case{"UnqueuedToInput", ACQ_QUEUE_UNQUEUED_TO_INPUT}),
                         [](const auto& info) { return std::string(info.param.name); });

struct source_case {
    const char* name;
    bool directory;
};

class CountedAcquisition : public DirectoryStream, public testing::WithParamInterface<source_case> {
protected:
    void SetUp() override
    {
        DirectoryStream::SetUp();
        if (!GetParam().directory)
            stream->reset_image_source();
    }

    // Takes `count` buffers and queues each again.
    void receive(int count)
    {
        for (int i = 0; i < count; ++i) {
            const auto buffer = next_buffer(5000);
            ASSERT_NE(buffer, nullptr) << "buffer " << i;
            ASSERT_EQ(DSQueueBuffer(ds, buffer), GC_ERR_SUCCESS);
        }
    }
};

// The acquisition ends with its iNumToAcquire-th buffer: the buffers queued again wait for the next start.
TEST_P(CountedAcquisition, DeliversNoBufferBeyondTheCountAndTakesTheStopAfterIt)
{
    const auto buffers = announce(5);
    ASSERT_EQ(DSFlushQueue(ds, ACQ_QUEUE_ALL_TO_INPUT), GC_ERR_SUCCESS);
    ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, 3), GC_ERR_SUCCESS);
    ASSERT_TRUE(stream->start_acquisition_thread().ok());
    receive(3);
    EXPECT_EQ(next_buffer(300), nullptr);
    EXPECT_EQ(stream_info(STREAM_INFO_NUM_DELIVERED), 3u);
    EXPECT_EQ(stream_info(STREAM_INFO_NUM_UNDERRUN), 0u);

    ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, 2), GC_ERR_SUCCESS);
    receive(2);
    EXPECT_EQ(next_buffer(300), nullptr);
    EXPECT_EQ(stream_info(STREAM_INFO_NUM_DELIVERED), 2u);

    EXPECT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    EXPECT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_RESOURCE_IN_USE);
    stream->stop_acquisition_thread();
    ASSERT_EQ(DSFlushQueue(ds, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
    for (const auto buffer : buffers)
        EXPECT_EQ(DSRevokeBuffer(ds, buffer, nullptr, nullptr), GC_ERR_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Sources, CountedAcquisition,
                         testing::Values(source_case{"Pattern", false}, source_case{"Directory", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct waiting_case {
    const char* name;
    bool trigger_mode;
    float rate;
};

class ReplacedWhileWaiting : public DirectoryStream, public testing::WithParamInterface<waiting_case> {};

// The acquisition thread waits for its next trigger, or for its next frame an hour away, while a directory holds
// the buffers it was given: replaced, the directory gives them all back at once, not at the thread's next frame.
TEST_P(ReplacedWhileWaiting, TheDirectoryGivesItsBuffersBackAtOnce)
{
    stream->reset_image_source(); // the pattern's first frame shows that the thread has begun to wait
    stream->set_trigger_mode(GetParam().trigger_mode);
    ASSERT_TRUE(stream->set_frame_rate(GetParam().rate).ok());
    announce(4);
    ASSERT_EQ(DSFlushQueue(ds, ACQ_QUEUE_ALL_TO_INPUT), GC_ERR_SUCCESS);
    ASSERT_TRUE(stream->start_acquisition_thread().ok());
    if (GetParam().trigger_mode)
        stream->software_trigger();
    ASSERT_NE(next_buffer(5000), nullptr);
    ASSERT_TRUE(stream->set_image_source_path(dir.path().string()).ok()); // takes the three still queued
    stream->reset_image_source();
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(next_buffer(5000), nullptr) << "buffer " << i;
    stream->stop_acquisition_thread();
}

INSTANTIATE_TEST_SUITE_P(Waits, ReplacedWhileWaiting,
                         testing::Values(waiting_case{"ForATrigger", true, 200.0f},
                                         waiting_case{"ForAFrameInAnHour", false, 1.0f / 3600.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
