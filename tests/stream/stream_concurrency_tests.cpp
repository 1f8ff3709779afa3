// Consumers on several threads against one stream whose filler runs: no buffer may ever be in
// two places, and closing the stream meanwhile must leave nothing dangling.
#include "ApiHelpers.h"
#include "StartLine.h"

#include "gentl_producer/ExportFrame.h"

#include <atomic>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace StreamTest {
namespace {

using namespace GenTL;

constexpr size_t buffer_count = 8;
constexpr int consumer_count = 4;
constexpr int operations_per_consumer = 400;

class StreamConcurrency : public StreamTestBase {
protected:
    void SetUp() override
    {
        open();
        alloc_buffers(hStream, buffer_count);
        event = register_new_buffer_event(hStream);
        ASSERT_EQ(DSStartAcquisition(hStream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    }

    // One consumer's random mix of everything a consumer may do. Failures are expected: another
    // thread may have revoked, queued or closed first.
    void consume(unsigned seed)
    {
        std::minstd_rand random(seed);
        const auto pick = [&random](uint32_t n) { return uint32_t(random() % n); };
        for (int op = 0; op < operations_per_consumer; ++op, ++operations_done) {
            BUFFER_HANDLE buffer = nullptr;
            DSGetBufferID(hStream, pick(buffer_count), &buffer);
            switch (pick(8)) {
            case 0:
            case 1:
                DSQueueBuffer(hStream, buffer);
                break;
            case 2:
                if (const auto delivered = next_buffer(event, pick(2)))
                    DSQueueBuffer(hStream, delivered->BufferHandle);
                break;
            case 3:
                DSFlushQueue(hStream, ACQ_QUEUE_TYPE(pick(5)));
                break;
            case 4:
                if (DSRevokeBuffer(hStream, buffer, nullptr, nullptr) == GC_ERR_SUCCESS) {
                    BUFFER_HANDLE replacement = nullptr;
                    DSAllocAndAnnounceBuffer(hStream, 64, nullptr, &replacement);
                }
                break;
            case 5: {
                size_t counts[3] = {};
                INFO_DATATYPE type{};
                size_t size = sizeof counts;
                DSGetInfo(hStream, STREAM_INFO_HCY_NUM_ANNOUNCED_QUEUED_AWAITDELIVERY, &type, counts, &size);
                uint64_t frame_id = 0;
                size = sizeof frame_id;
                DSGetBufferInfo(hStream, buffer, BUFFER_INFO_FRAMEID, &type, &frame_id, &size);
                break;
            }
            case 6:
                if (DSStopAcquisition(hStream, ACQ_STOP_FLAGS_DEFAULT) == GC_ERR_SUCCESS)
                    DSStartAcquisition(hStream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE);
                break;
            default:
                EventFlush(event);
                break;
            }
        }
    }

    // `meanwhile` runs on this thread while the consumers run.
    void run_consumers(const std::function<void()>& meanwhile = {})
    {
        std::vector<std::thread> consumers;
        for (int i = 0; i < consumer_count; ++i)
            consumers.emplace_back([this, i] { consume(1234u + unsigned(i)); });
        if (meanwhile)
            meanwhile();
        for (std::thread& consumer : consumers)
            consumer.join();
    }

    EVENT_HANDLE event = nullptr;
    std::atomic<int> operations_done{0};
};

TEST_F(StreamConcurrency, EveryBufferIsInOnePlaceAtATime)
{
    stream->start_filler();
    run_consumers();
    stream->stop_filler();
    EXPECT_EQ(stream->misplaced_count(), 0);
    EXPECT_GT(stream_info<size_t>(hStream, STREAM_INFO_NUM_STARTED), 0u);

    // At rest: what the buffers say about themselves matches the queues.
    const size_t queued = stream_info<size_t>(hStream, STREAM_INFO_NUM_QUEUED);
    const size_t waiting = stream_info<size_t>(hStream, STREAM_INFO_NUM_AWAIT_DELIVERY);
    const size_t announced = stream_info<size_t>(hStream, STREAM_INFO_NUM_ANNOUNCED);
    EXPECT_EQ(announced, buffer_count);
    size_t in_a_queue = 0;
    for (uint32_t index = 0; index < announced; ++index) {
        BUFFER_HANDLE buffer = nullptr;
        ASSERT_EQ(DSGetBufferID(hStream, index, &buffer), GC_ERR_SUCCESS);
        in_a_queue += buffer_info<bool8_t>(hStream, buffer, BUFFER_INFO_IS_QUEUED) ? 1 : 0;
        EXPECT_FALSE(buffer_info<bool8_t>(hStream, buffer, BUFFER_INFO_IS_ACQUIRING));
    }
    EXPECT_EQ(in_a_queue, queued + waiting);

    std::set<BUFFER_HANDLE> delivered;
    while (const auto data = next_buffer(event))
        EXPECT_TRUE(delivered.insert(data->BufferHandle).second);
    EXPECT_EQ(delivered.size(), waiting);
}

// Each delivered buffer wakes one waiting consumer and no wake-up is lost: consumers that wait without limit, one
// buffer delivered at a time, every consumer gets its buffer.
TEST_F(StreamConcurrency, EveryDeliveryReachesAWaitingConsumer)
{
    constexpr int rounds = 50;
    for (int round = 0; round < rounds; ++round) {
        ASSERT_EQ(DSFlushQueue(hStream, ACQ_QUEUE_ALL_TO_INPUT), GC_ERR_SUCCESS);
        std::atomic<int> received{0};
        std::vector<std::thread> consumers;
        for (int c = 0; c < consumer_count; ++c)
            consumers.emplace_back([&] {
                if (next_buffer(event, 10'000))
                    ++received;
            });
        for (int c = 0; c < consumer_count; ++c) {
            if (round % 2 == 0)
                std::this_thread::yield(); // sometimes before the consumers wait, sometimes after
            ASSERT_TRUE(stream->fill_one());
        }
        for (auto& consumer : consumers)
            consumer.join();
        ASSERT_EQ(received.load(), consumer_count) << "round " << round;
    }
}

TEST_F(StreamConcurrency, ClosingWhileTheFillerRunsLeavesNothingDangling)
{
    // The base part must hold even when a derived stream closes it with its filler running.
    stream->set_stop_filler_on_close(false);
    stream->start_filler();
    auto held = Producer::lookup_module<IEvent>(event, "hEvent");
    ASSERT_TRUE(held);
    const std::shared_ptr<IEvent> held_event = *held;

    std::thread waiter([&] {
        EVENT_NEW_BUFFER_DATA data{};
        size_t size = sizeof data;
        Error result;
        while (result.ok() || result.message().empty()) // buffers and kills, until the close
            result = held_event->GetData(&data, &size, GENTL_INFINITE);
        EXPECT_EQ(result.message(), "Event closed by parent.");
    });
    run_consumers([&] {
        while (operations_done < consumer_count * operations_per_consumer / 2)
            std::this_thread::yield();
        EXPECT_EQ(DSClose(hStream), GC_ERR_SUCCESS);
    });
    stream.reset(); // destroys the stream, which stops its filler and closes its event
    waiter.join();
}

TEST_F(StreamConcurrency, OnlyOneOfConcurrentStartsSucceeds)
{
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(DSStopAcquisition(hStream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
        GenTL::Testing::StartLine go(consumer_count);
        std::atomic<int> started{0};
        std::vector<std::thread> starters;
        for (int i = 0; i < consumer_count; ++i)
            starters.emplace_back([&] {
                go.arrive_and_wait();
                if (DSStartAcquisition(hStream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE) == GC_ERR_SUCCESS)
                    ++started;
            });
        for (std::thread& starter : starters)
            starter.join();
        EXPECT_EQ(started, 1);
    }
    EXPECT_EQ(stream->start_calls, 21);
}

} // namespace
} // namespace StreamTest
