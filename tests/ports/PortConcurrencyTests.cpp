/*
 * Races threads against a port whose document has not been built yet and checks that the build
 * runs once. A shared start line holds the threads back until all have arrived, and results are
 * compared only after every join.
 */
#include "PortTestSupport.h"
#include "StartLine.h"

#include <thread>

namespace GenTL::Testing {
namespace {

TEST_F(PortExportTest, ThreadsRacingTheFirstUrlQueryGetTheSameUrlFromOneBuild)
{
    constexpr int thread_count = 4;
    StartLine start(thread_count);
    // Sized up front, so no element moves while threads run and each thread writes only its own
    // index.
    std::vector<std::string> urls(thread_count);
    std::vector<uint32_t> counts(thread_count);
    std::vector<std::thread> threads;
    for (int i = 0; i < thread_count; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            if (i % 2 == 0) {
                urls[i] = url();
            } else {
                // Odd threads ask for the count first, so either export may be the call that meets
                // the unbuilt document.
                GCGetNumPortURLs(hPort, &counts[i]);
                urls[i] = url();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(module->builds, 1);
    for (int i = 0; i < thread_count; ++i) {
        EXPECT_EQ(urls[i], urls[0]);
        EXPECT_FALSE(urls[i].empty());
        if (i % 2 == 1) {
            EXPECT_EQ(counts[i], 1u);
        }
    }
}

TEST_F(PortExportTest, FirstRegisterReadRacesTheUrlQuery)
{
    StartLine start(2);
    std::string url_text;
    std::array<char, 5> head{};
    GC_ERROR read_status = GC_ERR_ERROR;
    std::thread reader([&] {
        start.arrive_and_wait();
        size_t size = 5;
        // Reads at the document's address without asking for the URL first, so the read itself may
        // have to trigger the build.
        read_status = GCReadPort(hPort, 0xF0000000, head.data(), &size);
    });
    std::thread querier([&] {
        start.arrive_and_wait();
        url_text = url();
    });
    reader.join();
    querier.join();
    EXPECT_EQ(read_status, GC_ERR_SUCCESS);
    EXPECT_EQ(std::string(head.data(), 5), "<?xml");
    EXPECT_FALSE(url_text.empty());
    EXPECT_EQ(module->builds, 1);
}

} // namespace
} // namespace GenTL::Testing
