#include "HostileConsumer.h"

#include <gtest/gtest.h>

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
    Testing::ProducerModule gentl;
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

} // namespace
