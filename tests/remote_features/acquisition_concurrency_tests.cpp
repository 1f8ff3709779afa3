/*
 * Drives one device's registers from two or more threads at once. The first two tests race start
 * commands against stops or a reset, then drain the frames already delivered and wait to see that
 * no more come. The last one writes values on one thread while the test thread reads them back,
 * and counts results that match neither written name.
 */
#include "RemoteDeviceFixture.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <string_view>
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
    // The thread number shifts the pattern, so at the same step two threads start while two stop.
    // Over 50 steps that makes 100 starts and 100 stops, and each must succeed even when there is
    // nothing to change.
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
    // Frames delivered before the stop may still be waiting, so they are taken out first. Only a
    // frame that comes in the 200 ms after that would show an acquisition still running.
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
    // Holds the starter back until the main thread is about to reset, so that the creation of the
    // thread does not decide the race.
    std::atomic<bool> go{false};
    std::thread starter([&] {
        while (!go) {
        }
        // The results are ignored because they depend on the race: a start may come before the
        // reset or after it.
        for (int i = 0; i < 100; ++i)
            execute("AcquisitionStartRegister");
    });
    go = true;
    EXPECT_EQ(execute("DeviceResetRegister"), GC_ERR_SUCCESS);
    // Joined before the checks, so no start is still under way when the frames are drained.
    starter.join();
    // Writes after the reset are refused, and a start that raced with it did not outlive it.
    EXPECT_EQ(execute("AcquisitionStartRegister"), GC_ERR_CUSTOM_ID);
    while (next_frame_id(0) >= 0) {
    }
    EXPECT_EQ(next_frame_id(200), -1);
}

using PortHeldValues = RemoteDevice;

// Values the port holds itself are written on one consumer thread while another reads them: every read gets a
// whole value, never half a name.
TEST_F(PortHeldValues, AreReadWholeWhileAnotherThreadWritesThem)
{
    using name_bytes = std::array<char, 16>;
    const auto padded = [](std::string_view text) {
        name_bytes bytes{};
        std::copy(text.begin(), text.end(), bytes.begin());
        return bytes;
    };
    // The first name fills all 16 bytes without a terminator, the second is two letters and 14
    // zeros. They differ in every byte, so any mixture of the two equals neither.
    const std::array<name_bytes, 2> names{padded("AAAAAAAAAAAAAAAA"), padded("bb")};
    constexpr std::array<std::string_view, 3> selectors{"TLParamsLockedRegister", "UserSetSelector_Register",
                                                       "ChunkSelectorRegister"};
    // Writes a known name before the threads run; otherwise the reader could see the device's
    // earlier name and count it as torn.
    size_t first_size = names[1].size();
    ASSERT_EQ(gentl.GCWritePort(port, address_of("DeviceUserIDRegister"), names[1].data(), &first_size),
              GC_ERR_SUCCESS);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (uint32_t i = 0; i < 2000; ++i) {
            size_t size = names[i % 2].size();
            EXPECT_EQ(gentl.GCWritePort(port, address_of("DeviceUserIDRegister"), names[i % 2].data(), &size),
                      GC_ERR_SUCCESS);
            // The name changes every 2 steps and the selector every 3, so six steps bring each
            // selector together with both values.
            EXPECT_EQ(write<uint32_t>(selectors[i % 3], i % 2), GC_ERR_SUCCESS);
        }
        done = true;
    });
    int torn = 0;
    while (!done) {
        name_bytes read_back{};
        size_t size = read_back.size();
        EXPECT_EQ(gentl.GCReadPort(port, address_of("DeviceUserIDRegister"), read_back.data(), &size),
                  GC_ERR_SUCCESS);
        if (read_back != names[0] && read_back != names[1])
            ++torn;
        uint32_t value = 0;
        for (const std::string_view selector : selectors) {
            EXPECT_EQ(read(selector, value), GC_ERR_SUCCESS);
            EXPECT_LE(value, 14u);
        }
    }
    writer.join();
    EXPECT_EQ(torn, 0);
}

} // namespace
