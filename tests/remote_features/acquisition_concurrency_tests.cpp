#include "RemoteDeviceFixture.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace GenTL;

namespace {

using AcquisitionCommands = RemoteDevice;

// Start and stop from several threads never leave two acquisition threads behind: after a final stop no
// frame arrives.
TEST_F(AcquisitionCommands, StartAndStopFromSeveralThreadsLeaveAtMostOneAcquisition)
{
    ASSERT_EQ(write<uint32_t>("WidthRegister", 64), GC_ERR_SUCCESS);
    ASSERT_EQ(write<uint32_t>("HeightRegister", 48), GC_ERR_SUCCESS);
    ASSERT_EQ(write<uint32_t>("PixelFormatRegister", 0x01080001), GC_ERR_SUCCESS);
    queue_buffers(8, 64 * 48);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                if (execute((i + t) % 2 == 0 ? "AcquisitionStartRegister" : "AcquisitionStopRegister") != GC_ERR_SUCCESS)
                    ++failures;
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    ASSERT_EQ(execute("AcquisitionStopRegister"), GC_ERR_SUCCESS);
    while (next_frame_id(0) >= 0) {
    }
    EXPECT_EQ(next_frame_id(200), -1);
}

TEST_F(AcquisitionCommands, DeviceResetWhileAnotherThreadStartsLeavesNoAcquisition)
{
    ASSERT_EQ(write<uint32_t>("WidthRegister", 64), GC_ERR_SUCCESS);
    ASSERT_EQ(write<uint32_t>("HeightRegister", 48), GC_ERR_SUCCESS);
    ASSERT_EQ(write<uint32_t>("PixelFormatRegister", 0x01080001), GC_ERR_SUCCESS);
    queue_buffers(8, 64 * 48);
    std::atomic<bool> go{false};
    std::thread starter([&] {
        while (!go) {
        }
        for (int i = 0; i < 100; ++i)
            execute("AcquisitionStartRegister");
    });
    go = true;
    EXPECT_EQ(execute("DeviceResetRegister"), GC_ERR_SUCCESS);
    starter.join();
    // Writes after the reset are refused, and a start that raced with it did not outlive it.
    EXPECT_EQ(execute("AcquisitionStartRegister"), GC_ERR_CUSTOM_ID);
    while (next_frame_id(0) >= 0) {
    }
    EXPECT_EQ(next_frame_id(200), -1);
}

} // namespace
