#include "acquisition_fixture.h"
#include "fake_pacing_clock.h"
#include "held_pacing_clock.h"

#include "virtual_camera/Device.h"
#include "virtual_camera/FramePacing.h"

#include <img/test_pattern.h>

#include <array>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace GenTL;
using namespace std::chrono_literals;

namespace {

constexpr uint32_t mono8 = 0x01080001;
constexpr size_t mono8_vga = 640 * 480;

// The stream paced on a held clock, on which the test walks the acquisition thread through its periods: what
// the thread did in a period is judged on that clock, whatever the machine's load. The clock runs free before
// the thread is stopped.
class AcquisitionOnAHeldClock : public Acquisition {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Acquisition::SetUp());
        stream->use_pacing_clock(clock);
    }
    void TearDown() override
    {
        clock->run_free();
        Acquisition::TearDown();
    }

    // Lets the thread go from the sleep that holds it, if one does, to its next: the frame due at `due_ns` went
    // out then (that sleep began within a few clock readings of it), and the sleep wakes within the wake margin
    // before `next_due_ns`.
    testing::AssertionResult next_sleep_follows_frame_due_at(int64_t due_ns, int64_t next_due_ns)
    {
        clock->let_go();
        const auto sleep = clock->wait_for_sleep();
        if (!sleep)
            return testing::AssertionFailure() << "no sleep on the stream's clock in 10 s";
        if (sleep->began_ns < due_ns || sleep->began_ns > due_ns + a_few_readings_ns)
            return testing::AssertionFailure() << "the frame due at " << due_ns << " ns was followed by a sleep at "
                                               << sleep->began_ns << " ns";
        if (sleep->wake_ns < next_due_ns - VirtualCamera::wake_margin::ceiling_ns ||
            sleep->wake_ns > next_due_ns - VirtualCamera::wake_margin::floor_ns)
            return testing::AssertionFailure() << "the sleep after the frame due at " << due_ns << " ns wakes at "
                                               << sleep->wake_ns << " ns, the next frame is due at " << next_due_ns
                                               << " ns";
        return testing::AssertionSuccess();
    }

    // Frame `frame` is the last delivered; its buffer is queued again.
    testing::AssertionResult takes_and_requeues_frame(uint64_t frame)
    {
        const uint64_t delivered = stream_info(STREAM_INFO_NUM_DELIVERED);
        if (delivered != frame + 1)
            return testing::AssertionFailure() << delivered << " frames delivered by the deadline of frame " << frame;
        const auto buffer = next_buffer(10'000);
        if (buffer == nullptr)
            return testing::AssertionFailure() << "no buffer in 10 s for frame " << frame;
        const auto id = buffer_info<uint64_t>(buffer, BUFFER_INFO_FRAMEID);
        if (id != frame)
            return testing::AssertionFailure() << "frame " << id << " delivered for frame " << frame;
        if (DSQueueBuffer(ds, buffer) != GC_ERR_SUCCESS)
            return testing::AssertionFailure() << "the buffer of frame " << frame << " not queued again";
        return testing::AssertionSuccess();
    }

    static constexpr int64_t a_few_readings_ns = 10 * pacing_test::held_pacing_clock::spin_step_ns;
    const std::shared_ptr<pacing_test::held_pacing_clock> clock = std::make_shared<pacing_test::held_pacing_clock>();
};

TEST_F(Acquisition, DeviceHasOneStreamNamedAfterIt)
{
    uint32_t count = 0;
    ASSERT_EQ(DevGetNumDataStreams(dev, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(stream_id, device_id + "/Stream0");
}

TEST_F(Acquisition, RemotePortNamesTheDevice)
{
    PORT_HANDLE port = nullptr;
    ASSERT_EQ(DevGetPort(dev, &port), GC_ERR_SUCCESS);
    const auto port_text = [port](PORT_INFO_CMD cmd) {
        std::array<char, 128> text{};
        size_t size = text.size();
        INFO_DATATYPE type{};
        EXPECT_EQ(GCGetPortInfo(port, cmd, &type, text.data(), &size), GC_ERR_SUCCESS);
        return std::string{text.data()};
    };
    EXPECT_EQ(port_text(PORT_INFO_MODULE), "Device");
    EXPECT_EQ(port_text(PORT_INFO_PORTNAME), "Device");
    EXPECT_EQ(port_text(PORT_INFO_VERSION), "0.1");
    EXPECT_EQ(port_text(PORT_INFO_ID), device_id);
}

TEST_F(Acquisition, DeliversThePatternOfEachFrameId)
{
    configure(640, 480, mono8, 30.0f);
    const auto buffers = announce_and_queue(5, mono8_vga);
    ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    ASSERT_TRUE(stream->start_acquisition_thread().ok());
    std::vector<uint8_t> expected(mono8_vga);
    for (int frame = 0; frame < 8; ++frame) {
        const auto buffer = next_buffer(2000);
        ASSERT_NE(buffer, nullptr);
        const auto id = buffer_info<uint64_t>(buffer, BUFFER_INFO_FRAMEID);
        EXPECT_EQ(id, static_cast<uint64_t>(frame));
        img::fill_test_pattern(expected.data(), 640, 480, 640, mono8, id);
        const auto* data = buffer_info<const uint8_t*>(buffer, BUFFER_INFO_BASE);
        EXPECT_EQ(std::memcmp(data, expected.data(), expected.size()), 0) << "frame " << id;
        EXPECT_EQ(buffer_info<size_t>(buffer, BUFFER_INFO_SIZE_FILLED), mono8_vga);
        EXPECT_FALSE(buffer_info<bool8_t>(buffer, BUFFER_INFO_IS_INCOMPLETE));
        EXPECT_EQ(DSQueueBuffer(ds, buffer), GC_ERR_SUCCESS);
    }
    EXPECT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

// Without buffers each frame is an underrun: one per period of the stream's clock.
TEST_F(AcquisitionOnAHeldClock, CountsAnUnderrunPerPeriodWithoutBuffers)
{
    configure(64, 48, mono8, 100.0f);
    ASSERT_TRUE(stream->start_acquisition_thread().ok());
    const int64_t period = VirtualCamera::frame_period_ns(100.0f);
    for (uint64_t frame = 0; frame <= 30; ++frame) {
        const int64_t due = static_cast<int64_t>(frame) * period;
        ASSERT_TRUE(next_sleep_follows_frame_due_at(due, due + period)) << "frame " << frame;
        ASSERT_EQ(stream_info(STREAM_INFO_NUM_UNDERRUN), frame + 1) << "by the deadline of frame " << frame;
    }
    EXPECT_EQ(stream_info(STREAM_INFO_NUM_DELIVERED), 0u);
}

// At 120 fps the thread sleeps through each period on its clock, to the wake margin before the frame's deadline,
// and spins only that margin. On a clock of the test's, which moves only when read or slept on, the count of
// sleeps and their wake times say so whatever the machine's load: one sleep per frame made, each before its
// own deadline. A thread that spins through its periods, or waits beside its clock, sleeps on it never.
TEST_F(Acquisition, At120FpsTheThreadSleepsOnItsClockToEveryDeadline)
{
    // An exposure short enough not to limit the rate.
    stream->device_state()->with_properties([](VirtualCamera::device_properties& p) { p.ExposureTime = 1000.0; });
    configure(64, 48, mono8, 120.0f);
    const auto clock = std::make_shared<pacing_test::fake_pacing_clock>();
    stream->use_pacing_clock(clock);
    ASSERT_TRUE(stream->start_acquisition_thread().ok());
    // No buffer is queued: each frame the thread makes is counted as an underrun.
    constexpr uint64_t frames = 24;
    for (int waited_ms = 0; waited_ms < 10'000 && stream_info(STREAM_INFO_NUM_UNDERRUN) < frames; ++waited_ms)
        std::this_thread::sleep_for(1ms);
    stream->stop_acquisition_thread();
    const uint64_t made = stream_info(STREAM_INFO_NUM_UNDERRUN);
    ASSERT_GE(made, frames) << "the acquisition thread made too few frames in 10 s to judge";
    ASSERT_EQ(clock->wakes.size(), made) << "sleeps on the stream's clock for " << made << " frames";
    const int64_t period = VirtualCamera::frame_period_ns(120.0f);
    for (std::size_t frame = 0; frame < clock->wakes.size(); ++frame) {
        // The clock's first reading, 0, started the first period.
        const int64_t deadline = static_cast<int64_t>(frame + 1) * period;
        ASSERT_GE(clock->wakes[frame], deadline - VirtualCamera::wake_margin::ceiling_ns) << "frame " << frame;
        ASSERT_LE(clock->wakes[frame], deadline - VirtualCamera::wake_margin::floor_ns) << "frame " << frame;
    }
}

TEST_F(Acquisition, TriggerModeDeliversOneFramePerSoftwareTrigger)
{
    configure(64, 48, mono8, 100.0f);
    announce_and_queue(5, 64 * 48);
    stream->set_trigger_mode(true);
    ASSERT_TRUE(stream->start_acquisition_thread().ok());
    EXPECT_EQ(next_buffer(200), nullptr);
    stream->software_trigger();
    EXPECT_NE(next_buffer(2000), nullptr);
    EXPECT_EQ(next_buffer(200), nullptr);
    stream->set_trigger_mode(false);
    EXPECT_NE(next_buffer(2000), nullptr);
}

TEST_F(Acquisition, ChunkModeAppendsTheTrailerThatTheBufferParses)
{
    configure(640, 480, mono8, 30.0f);
    stream->device_state()->with_properties([](VirtualCamera::device_properties& p) { p.ChunkModeActive = true; });
    EXPECT_EQ(stream_info(STREAM_INFO_PAYLOAD_SIZE), 307240u);
    announce_and_queue(5, 307240);
    ASSERT_TRUE(stream->start_acquisition_thread().ok());
    const auto buffer = next_buffer(2000);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer_info<size_t>(buffer, BUFFER_INFO_SIZE_FILLED), 307240u);
    std::array<SINGLE_CHUNK_DATA, 4> chunks{};
    size_t count = chunks.size();
    ASSERT_EQ(DSGetBufferChunkData(ds, buffer, chunks.data(), &count), GC_ERR_SUCCESS);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(chunks[0].ChunkID, 0x12340001u);
    EXPECT_EQ(chunks[0].ChunkLength, 307200u);
    EXPECT_EQ(chunks[1].ChunkID, 0x12340003u);
    EXPECT_EQ(chunks[1].ChunkOffset, 307208);
    EXPECT_EQ(chunks[2].ChunkID, 0x12340002u);
    EXPECT_EQ(chunks[2].ChunkOffset, 307224);
    const auto* data = buffer_info<const uint8_t*>(buffer, BUFFER_INFO_BASE);
    uint64_t frame_id = 0;
    uint64_t timestamp = 0;
    std::memcpy(&frame_id, data + chunks[1].ChunkOffset, 8);
    std::memcpy(&timestamp, data + chunks[2].ChunkOffset, 8);
    EXPECT_EQ(frame_id, buffer_info<uint64_t>(buffer, BUFFER_INFO_FRAMEID));
    EXPECT_EQ(timestamp, buffer_info<uint64_t>(buffer, BUFFER_INFO_TIMESTAMP));
}

TEST_F(Acquisition, StopsAtOnceAtAVeryLowRate)
{
    configure(64, 48, mono8, 0.01f);
    announce_and_queue(5, 64 * 48);
    ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    ASSERT_TRUE(stream->start_acquisition_thread().ok());
    ASSERT_NE(next_buffer(2000), nullptr); // the first frame comes at once, the next in 100 s
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    stream->stop_acquisition_thread();
    // Far below the 100 s period, so that only a stop that waits for the deadline fails, not a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
}

TEST_F(Acquisition, ARateOfZeroKeepsPacingAndStopsAtOnce)
{
    configure(64, 48, mono8, 0.0f);
    announce_and_queue(5, 64 * 48);
    ASSERT_TRUE(stream->start_acquisition_thread().ok());
    ASSERT_NE(next_buffer(2000), nullptr);
    EXPECT_EQ(next_buffer(100), nullptr);
    const auto begin = std::chrono::steady_clock::now();
    stream->stop_acquisition_thread();
    // Far above a prompt stop's time, so that a busy machine does not fail it; a stop that waited would hang.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
}

TEST_F(Acquisition, ABufferSmallerThanThePayloadIsDeliveredIncomplete)
{
    configure(640, 480, mono8, 30.0f);
    std::vector<uint8_t> memory(1000 + 256, 0xAB);
    BUFFER_HANDLE buffer = nullptr;
    ASSERT_EQ(DSAnnounceBuffer(ds, memory.data(), 1000, nullptr, &buffer), GC_ERR_SUCCESS);
    ASSERT_EQ(DSQueueBuffer(ds, buffer), GC_ERR_SUCCESS);
    ASSERT_TRUE(stream->start_acquisition_thread().ok());
    ASSERT_EQ(next_buffer(2000), buffer);
    stream->stop_acquisition_thread();
    EXPECT_TRUE(buffer_info<bool8_t>(buffer, BUFFER_INFO_IS_INCOMPLETE));
    EXPECT_LE(buffer_info<size_t>(buffer, BUFFER_INFO_SIZE_FILLED), 1000u);
    EXPECT_EQ((std::vector<uint8_t>{memory.begin() + 1000, memory.end()}), std::vector<uint8_t>(256, 0xAB));
}

// With buffers queued and taken again, a frame goes out at each deadline, one period apart on the stream's clock:
// frames 1 to 30 in the second of it after frame 0.
TEST_F(AcquisitionOnAHeldClock, DeliversThirtyFramesPerSecondOfItsClock)
{
    configure(64, 48, mono8, 30.0f);
    announce_and_queue(8, 64 * 48);
    ASSERT_TRUE(stream->start_acquisition_thread().ok());
    const int64_t period = VirtualCamera::frame_period_ns(30.0f);
    for (uint64_t frame = 0; frame <= 30; ++frame) {
        const int64_t due = static_cast<int64_t>(frame) * period;
        ASSERT_TRUE(next_sleep_follows_frame_due_at(due, due + period)) << "frame " << frame;
        ASSERT_TRUE(takes_and_requeues_frame(frame));
    }
    EXPECT_EQ(stream_info(STREAM_INFO_NUM_UNDERRUN), 0u);
}

// At 1 fps the rate is raised to 50 fps while the thread sleeps toward the deadline a second after the start:
// that frame goes out at its deadline all the same, and the next 50 one period of the new rate apart.
TEST_F(AcquisitionOnAHeldClock, ARateRaisedMidPeriodKeepsTheRunningDeadlineThenPacesAtTheNewRate)
{
    configure(64, 48, mono8, 1.0f);
    announce_and_queue(8, 64 * 48);
    ASSERT_TRUE(stream->start_acquisition_thread().ok());
    const int64_t old_period = VirtualCamera::frame_period_ns(1.0f);
    ASSERT_TRUE(next_sleep_follows_frame_due_at(0, old_period)) << "frame 0";
    ASSERT_TRUE(takes_and_requeues_frame(0));
    ASSERT_TRUE(stream->set_frame_rate(50.0f).ok()); // the thread is held in its sleep
    const int64_t period = VirtualCamera::frame_period_ns(50.0f);
    for (uint64_t frame = 1; frame <= 51; ++frame) {
        const int64_t due = old_period + static_cast<int64_t>(frame - 1) * period;
        ASSERT_TRUE(next_sleep_follows_frame_due_at(due, due + period)) << "frame " << frame;
        ASSERT_TRUE(takes_and_requeues_frame(frame));
    }
}

TEST_F(Acquisition, AReplacedSourceJoinsTheRunningAcquisition)
{
    configure(64, 48, mono8, 100.0f);
    announce_and_queue(5, 64 * 48);
    ASSERT_TRUE(stream->start_acquisition_thread().ok());
    for (int i = 0; i < 3; ++i) {
        const auto buffer = next_buffer(2000);
        ASSERT_NE(buffer, nullptr);
        DSQueueBuffer(ds, buffer);
    }
    stream->reset_image_source();
    uint64_t id = 1;
    for (int i = 0; i < 20 && id != 0; ++i) { // frames produced before the swap may still be queued
        const auto buffer = next_buffer(2000);
        ASSERT_NE(buffer, nullptr);
        id = buffer_info<uint64_t>(buffer, BUFFER_INFO_FRAMEID);
        EXPECT_EQ(buffer_info<size_t>(buffer, BUFFER_INFO_SIZE_FILLED), 64u * 48u);
        DSQueueBuffer(ds, buffer);
    }
    EXPECT_EQ(id, 0u);
}

// The frame in progress is held up in its transform (the test holds the transform's lock): a source change
// returns all the same, and that frame still goes out before the new source's first.
TEST_F(Acquisition, ASourceChangeDoesNotWaitForTheFrameInProgress)
{
    configure(64, 48, mono8, 1000.0f, true);
    std::vector<BUFFER_HANDLE> buffers(4);
    for (auto& buffer : buffers)
        ASSERT_EQ(DSAllocAndAnnounceBuffer(ds, 64 * 48, nullptr, &buffer), GC_ERR_SUCCESS);
    ASSERT_TRUE(stream->start_acquisition_thread().ok());
    std::unique_lock transform{stream->device_state()->runtime().transform_mutex};
    for (const auto buffer : buffers)
        ASSERT_EQ(DSQueueBuffer(ds, buffer), GC_ERR_SUCCESS);
    while (stream_info(STREAM_INFO_NUM_QUEUED) == buffers.size()) // a frame has taken its buffer
        std::this_thread::yield();
    auto change = std::async(std::launch::async, [this] { stream->reset_image_source(); });
    const bool returned = change.wait_for(10s) == std::future_status::ready; // only a guard against a hang
    transform.unlock();
    change.get();
    EXPECT_TRUE(returned) << "the change waited for the frame in progress";
    std::vector<uint64_t> ids;
    for (int i = 0; i < 3; ++i) {
        const auto buffer = next_buffer(2000);
        ASSERT_NE(buffer, nullptr);
        ids.push_back(buffer_info<uint64_t>(buffer, BUFFER_INFO_FRAMEID));
        DSQueueBuffer(ds, buffer);
    }
    EXPECT_EQ(ids, (std::vector<uint64_t>{0, 0, 1}));
}

TEST_F(Acquisition, ResetStopsTheThreadRefusesWritesAndReportsTheDeviceLost)
{
    configure(64, 48, mono8, 30.0f);
    EVENT_HANDLE errors = nullptr;
    ASSERT_EQ(GCRegisterEvent(dev, EVENT_ERROR, &errors), GC_ERR_SUCCESS);
    PORT_HANDLE port = nullptr;
    ASSERT_EQ(DevGetPort(dev, &port), GC_ERR_SUCCESS);
    ASSERT_TRUE(stream->start_acquisition_thread().ok());
    auto* device = dynamic_cast<VirtualCamera::Device*>(static_cast<Producer::IHandleTarget*>(dev));
    ASSERT_NE(device, nullptr);
    device->device_reset_command();
    EXPECT_FALSE(stream->is_acquisition_thread_running());

    std::array<uint8_t, 4> bytes{};
    size_t size = bytes.size();
    EXPECT_EQ(GCWritePort(port, 0x0D120000, bytes.data(), &size), GC_ERR_CUSTOM_ID);
    size = bytes.size();
    EXPECT_EQ(GCReadPort(port, 0xF0000000, bytes.data(), &size), GC_ERR_SUCCESS);

    std::array<uint8_t, 260> record{};
    size = record.size();
    ASSERT_EQ(EventGetData(errors, record.data(), &size, 1000), GC_ERR_SUCCESS);
    int32_t code = 0;
    std::memcpy(&code, record.data(), sizeof code);
    EXPECT_EQ(code, GC_ERR_CUSTOM_ID);
    EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 4), "Device lost");
    size = record.size();
    EXPECT_EQ(EventGetData(errors, record.data(), &size, 0), GC_ERR_TIMEOUT);
}

} // namespace
