#include "stream_buffer_flow_support.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace GenTL;
using namespace std::chrono_literals;

namespace {

constexpr auto run_time = 3s;

// One thread flushes the unqueued buffers to the input queue while others start and stop the acquisition,
// replace the directory source and take the delivered buffers. No flush may fail, nothing may hang, and once
// everything is stopped and discarded every buffer can be revoked.
TEST_F(DirectoryStream, FlushesRacingStartStopAndSourceChangesStrandNoBuffer)
{
    const auto buffers = announce(6);
    std::atomic<bool> done{false};
    std::atomic<int> failed_flushes{0};
    std::vector<std::thread> threads;
    const auto repeat = [&](auto&& step) {
        threads.emplace_back([&done, step]() mutable {
            while (!done)
                step();
        });
    };

    repeat([&] {
        if (DSFlushQueue(ds, ACQ_QUEUE_UNQUEUED_TO_INPUT) != GC_ERR_SUCCESS)
            ++failed_flushes;
        std::this_thread::yield();
    });
    repeat([&] {
        DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE);
        stream->start_acquisition_thread();
        std::this_thread::sleep_for(5ms);
        stream->stop_acquisition_thread();
        DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT);
    });
    repeat([&] {
        stream->set_image_source_path(dir.path().string());
        std::this_thread::sleep_for(7ms);
    });
    repeat([&] {
        if (const auto buffer = next_buffer(5))
            DSQueueBuffer(ds, buffer);
    });

    std::this_thread::sleep_for(run_time);
    done = true;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failed_flushes, 0);

    stream->stop_acquisition_thread();
    DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT);
    ASSERT_EQ(DSFlushQueue(ds, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
    for (const auto buffer : buffers)
        EXPECT_EQ(DSRevokeBuffer(ds, buffer, nullptr, nullptr), GC_ERR_SUCCESS);
}

} // namespace
