// Exports racing with the close of their system and of the library, through the built module.
#include "BuiltProducer.h"

#include <platform/environment.h>
#include <platform/utf8_path.h>
#include <GenTL/GenTL_producer_ext.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace GenTL::Testing {
namespace {

constexpr int query_threads = 8;
constexpr int queries_per_thread = 2000;

// Each thread queries until it has seen `queries_per_thread` answers; every answer is one of
// the codes a consumer may legitimately get while the system or the library goes away.
void query_concurrently(Consumer::ProducerModule& gentl, TL_HANDLE hTL, std::atomic<int>& started,
                        const std::vector<GC_ERROR>& allowed)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < query_threads; ++t) {
        threads.emplace_back([&] {
            ++started;
            for (int i = 0; i < queries_per_thread; ++i) {
                INFO_DATATYPE type = 0;
                char vendor[64];
                size_t size = sizeof vendor;
                const GC_ERROR info = gentl.TLGetInfo(hTL, TL_INFO_VENDOR, &type, vendor, &size);
                uint32_t count = 0;
                const GC_ERROR num = gentl.TLGetNumInterfaces(hTL, &count);
                EXPECT_NE(std::find(allowed.begin(), allowed.end(), info), allowed.end()) << info;
                EXPECT_NE(std::find(allowed.begin(), allowed.end(), num), allowed.end()) << num;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}

class TransportLayerConcurrency : public testing::Test {
protected:
    BuiltProducer gentl;
    TL_HANDLE hTL = nullptr;

    void SetUp() override
    {
        ASSERT_EQ(gentl.GCInitLib(), GC_ERR_SUCCESS);
        ASSERT_EQ(gentl.TLOpen(&hTL), GC_ERR_SUCCESS);
    }

    // Runs `close` on its own thread once half of the query threads are under way.
    template <typename Close>
    void query_while(Close close, const std::vector<GC_ERROR>& allowed)
    {
        std::atomic<int> started{0};
        std::thread closer([&] {
            while (started.load() < query_threads / 2)
                std::this_thread::yield();
            EXPECT_EQ(close(), GC_ERR_SUCCESS);
        });
        query_concurrently(gentl, hTL, started, allowed);
        closer.join();
    }
};

TEST_F(TransportLayerConcurrency, QueriesWhileTheSystemCloses)
{
    query_while([&] { return gentl.TLClose(hTL); }, {GC_ERR_SUCCESS, GC_ERR_INVALID_HANDLE});
    uint32_t count = 0;
    EXPECT_EQ(gentl.TLGetNumInterfaces(hTL, &count), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(gentl.ObjectTrackerCount(), 0u);
}

TEST_F(TransportLayerConcurrency, QueriesWhileTheLibraryCloses)
{
    query_while([&] { return gentl.GCCloseLib(); },
                {GC_ERR_SUCCESS, GC_ERR_INVALID_HANDLE, GC_ERR_NOT_INITIALIZED});
    EXPECT_EQ(gentl.HandleMapCount(), 0u);
    EXPECT_EQ(gentl.ObjectTrackerCount(), 0u);
}

// TLOpen reads its configuration file before it takes the library's lock: opens racing the last close of the
// library either open a system that the close then closes, or find the library closed.
TEST(TransportLayerOpenConcurrency, OpensReadingAConfigurationFileRaceTheCloseOfTheLibrary)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qrv_tl_open_" + std::to_string(::getpid()) + ".json");
    std::ofstream(file) << R"({"Devices":[{"Device":{"Id":"Race/A"}},{"Device":{"Id":"Race/B"}}]})";
    platform::set_environment_variable(HCY_CONFIG_FILE_VARIABLE, platform::utf8_of(file));
    BuiltProducer gentl;
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(gentl.GCInitLibShared(), GC_ERR_SUCCESS);
        std::atomic<bool> closed{false};
        std::vector<std::thread> openers;
        for (int t = 0; t < 4; ++t)
            openers.emplace_back([&] {
                while (!closed) {
                    TL_HANDLE hTL = nullptr;
                    const GC_ERROR opened = gentl.TLOpen(&hTL);
                    EXPECT_TRUE(opened == GC_ERR_SUCCESS || opened == GC_ERR_NOT_INITIALIZED) << opened;
                    if (opened != GC_ERR_SUCCESS)
                        continue;
                    const GC_ERROR shut = gentl.TLClose(hTL);
                    EXPECT_TRUE(shut == GC_ERR_SUCCESS || shut == GC_ERR_INVALID_HANDLE ||
                                shut == GC_ERR_NOT_INITIALIZED)
                        << shut;
                }
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
        closed = true;
        for (std::thread& opener : openers)
            opener.join();
    }
    platform::set_environment_variable(HCY_CONFIG_FILE_VARIABLE, std::nullopt);
    std::filesystem::remove(file);
}

} // namespace
} // namespace GenTL::Testing
