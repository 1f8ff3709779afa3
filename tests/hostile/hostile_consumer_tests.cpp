#include "BuiltProducer.h"
#include "HostileConsumer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

using namespace GenTL;

namespace {

// The suite runs a fixed set, with the seeds of past findings; QRV_HOSTILE_SEEDS=N runs seeds 1..N (a long
// run under a sanitizer), QRV_HOSTILE_SEED=K only seed K (to repeat a finding).
std::vector<uint32_t> seeds()
{
    if (const char* one = std::getenv("QRV_HOSTILE_SEED"))
        return {static_cast<uint32_t>(std::strtoul(one, nullptr, 10))};
    if (const char* count = std::getenv("QRV_HOSTILE_SEEDS")) {
        std::vector<uint32_t> all(std::strtoul(count, nullptr, 10));
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = static_cast<uint32_t>(i + 1);
        return all;
    }
    // 146, 353, 521 and 922 close one of several shared initialisations on another thread: what is open stays.
    return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 146, 353, 521, 922};
}

int steps()
{
    const char* count = std::getenv("QRV_HOSTILE_STEPS");
    return count != nullptr ? std::atoi(count) : 300;
}

TEST(HostileConsumer, EveryCallAnswersAGenTLCodeAndClosingEverySystemLeavesNothingBehind)
{
    Testing::BuiltProducer gentl;
    ASSERT_TRUE(gentl.missing().empty());
    std::map<std::string, int> successes;
    const bool long_run = std::getenv("QRV_HOSTILE_SEEDS") != nullptr || std::getenv("QRV_HOSTILE_SEED") != nullptr;
    for (const uint32_t seed : seeds()) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        if (long_run)
            std::fprintf(stderr, "seed %u\n", seed); // a sanitizer's abort loses the trace above
        {
            Testing::HostileConsumer consumer(gentl, seed);
            consumer.run(steps());
            EXPECT_EQ(consumer.failure(), "");
            for (const auto& [call, count] : consumer.successes())
                successes[call] += count;
            // Counted while the library is still open: its last close empties both by definition.
            consumer.close_systems();
            EXPECT_EQ(gentl.HandleMapCount(), 0u);
            EXPECT_EQ(gentl.ObjectTrackerCount(), 0u);
            // Shared initialisations count; close until the library says it is closed.
            for (int i = 0; i < 64 && gentl.GCCloseLib() == GC_ERR_SUCCESS; ++i) {
            }
        }
        EXPECT_EQ(gentl.HandleMapCount(), 0u);
        EXPECT_EQ(gentl.ObjectTrackerCount(), 0u);
        if (testing::Test::HasFailure())
            break;
    }
    // The seeds reach streams, buffers, events and delivered frames, not only refusals.
    for (const char* call : {"IFOpenDevice", "DevOpenDataStream", "DSAllocAndAnnounceBuffer", "GCRegisterEvent",
                             "DSStartAcquisition", "EventGetData new buffer"})
        EXPECT_GT(successes[call], 0) << call;
    if (long_run)
        for (const auto& [call, count] : successes)
            std::printf("%s succeeded %d times\n", call.c_str(), count);
}

// The device keeps its stream object after DSClose: the stream's new-buffer event must end with the close all
// the same, or its handle answers on and the reopened stream cannot register the event again.
TEST(HostileConsumer, ClosingAStreamEndsItsNewBufferEvent)
{
    Testing::BuiltProducer gentl;
    ASSERT_EQ(gentl.GCInitLib(), GC_ERR_SUCCESS);
    std::array<char, 256> id{};
    size_t size = id.size();
    TL_HANDLE system = nullptr;
    IF_HANDLE iface = nullptr;
    DEV_HANDLE device = nullptr;
    DS_HANDLE stream = nullptr;
    ASSERT_EQ(gentl.TLOpen(&system), GC_ERR_SUCCESS);
    ASSERT_EQ(gentl.TLUpdateInterfaceList(system, nullptr, 0), GC_ERR_SUCCESS);
    ASSERT_EQ(gentl.TLGetInterfaceID(system, 0, id.data(), &size), GC_ERR_SUCCESS);
    ASSERT_EQ(gentl.TLOpenInterface(system, id.data(), &iface), GC_ERR_SUCCESS);
    size = id.size();
    ASSERT_EQ(gentl.IFGetDeviceID(iface, 0, id.data(), &size), GC_ERR_SUCCESS);
    ASSERT_EQ(gentl.IFOpenDevice(iface, id.data(), DEVICE_ACCESS_CONTROL, &device), GC_ERR_SUCCESS);
    size = id.size();
    ASSERT_EQ(gentl.DevGetDataStreamID(device, 0, id.data(), &size), GC_ERR_SUCCESS);
    const std::uint64_t handles_without_stream = gentl.HandleMapCount();
    ASSERT_EQ(gentl.DevOpenDataStream(device, id.data(), &stream), GC_ERR_SUCCESS);
    EVENT_HANDLE event = nullptr;
    ASSERT_EQ(gentl.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);

    ASSERT_EQ(gentl.DSClose(stream), GC_ERR_SUCCESS);
    EXPECT_EQ(gentl.HandleMapCount(), handles_without_stream);
    EXPECT_EQ(gentl.EventFlush(event), GC_ERR_INVALID_HANDLE);
    ASSERT_EQ(gentl.DevOpenDataStream(device, id.data(), &stream), GC_ERR_SUCCESS);
    EXPECT_EQ(gentl.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
    EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
}

} // namespace
