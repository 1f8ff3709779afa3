/*
 * Runs five threads against one stream for 1500 ms, each repeating its own step until a shared
 * flag stops it. They meet in the stream object and in an atomic handle that is null while the
 * stream is closed. Most results go unchecked, since another thread may change the stream between
 * any two calls.
 */
#include "acquisition_fixture.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace GenTL;
using namespace std::chrono_literals;

namespace {

constexpr uint32_t mono8 = 0x01080001;
constexpr auto run_time = 1500ms;

// Consumer threads start and stop the acquisition, close and reopen the stream, replace the frame source and
// change what the thread reads, all while frames flow. Passes when nothing crashes, hangs or races.
TEST_F(Acquisition, StartStopReopenAndReplaceSourceWhileFramesFlow)
{
    configure(64, 48, mono8, 200.0f);
    std::atomic<DS_HANDLE> handle{ds};
    announce_and_queue(6, 64 * 48);
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    // The step is copied into its thread because the parameter is gone once this lambda returns.
    // The flag is read only between steps, so a step once begun runs to its end.
    const auto repeat = [&](auto&& step) {
        threads.emplace_back([&done, step]() mutable {
            while (!done)
                step();
        });
    };

    repeat([&] {
        stream->start_acquisition_thread();
        std::this_thread::sleep_for(3ms);
        stream->stop_acquisition_thread();
    });
    repeat([&] {
        DS_HANDLE reopened = nullptr;
        // The shared handle is emptied before the close, so a thread that loads it later skips its
        // calls; after a failed reopen it stays null until a later round.
        DSClose(handle.exchange(nullptr));
        if (DevOpenDataStream(dev, stream_id.c_str(), &reopened) != GC_ERR_SUCCESS)
            return;
        for (int i = 0; i < 6; ++i) {
            BUFFER_HANDLE buffer = nullptr;
            if (DSAllocAndAnnounceBuffer(reopened, 64 * 48, nullptr, &buffer) == GC_ERR_SUCCESS)
                DSQueueBuffer(reopened, buffer);
        }
        handle = reopened;
        std::this_thread::sleep_for(10ms);
    });
    repeat([&] {
        stream->reset_image_source();
        std::this_thread::yield();
    });
    repeat([&] {
        if (const DS_HANDLE current = handle.load()) {
            DSStartAcquisition(current, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE);
            DSFlushQueue(current, ACQ_QUEUE_ALL_TO_INPUT);
            DSStopAcquisition(current, ACQ_STOP_FLAGS_DEFAULT);
        }
        std::this_thread::sleep_for(1ms);
    });
    // The flag lives in the closure and flips each round: first trigger mode at 50 fps with
    // chunks, then untriggered at 200 fps without.
    repeat([&, on = false]() mutable {
        stream->set_trigger_mode(on = !on);
        stream->software_trigger();
        stream->set_frame_rate(on ? 50.0f : 200.0f);
        stream->device_state()->with_properties([on](VirtualCamera::device_properties& p) {
            p.ChunkModeActive = on;
            p.GeneratorTransformEnable = on;
        });
        std::this_thread::sleep_for(2ms);
    });

    std::this_thread::sleep_for(run_time);
    done = true;
    for (auto& t : threads)
        t.join();
    stream->stop_acquisition_thread();
    EXPECT_FALSE(stream->is_acquisition_thread_running());
}

} // namespace
