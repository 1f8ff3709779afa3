// The first URL query of a module's port, raced by several consumer threads through the loaded producer.
#include "BuiltProducer.h"
#include "StartLine.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace GenTL::Testing {
namespace {

// Any failed call becomes an empty string, which the prefix check after the race then rejects, so
// threads need no assertions of their own.
std::string port_url(const Consumer::ProducerModule& gentl, PORT_HANDLE hPort)
{
    size_t size = 0;
    if (gentl.GCGetPortURL(hPort, nullptr, &size) != GC_ERR_SUCCESS)
        return {};
    // The size includes the NULs that end the list, hence the cut at the first one.
    std::string text(size, '\0');
    if (gentl.GCGetPortURL(hPort, text.data(), &size) != GC_ERR_SUCCESS)
        return {};
    return text.substr(0, text.find('\0'));
}

TEST(PortRaceThroughModule, ThreadsRacingTheSystemsFirstUrlQueryGetTheSameUrl)
{
    BuiltProducer gentl;
    ASSERT_EQ(gentl.GCInitLib(), GC_ERR_SUCCESS);
    TL_HANDLE hTL = nullptr;
    ASSERT_EQ(gentl.TLOpen(&hTL), GC_ERR_SUCCESS);

    constexpr int thread_count = 4;
    GenTL::Testing::StartLine start(thread_count);
    // One element per thread, allocated before the start, so threads share the handle but never a
    // result.
    std::vector<std::string> urls(thread_count);
    std::vector<std::thread> threads;
    for (int i = 0; i < thread_count; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            urls[i] = port_url(gentl, hTL);
        });
    // All threads must be done before their results are read and before the library they call into
    // is closed.
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& url : urls) {
        EXPECT_TRUE(url.starts_with("local:TLPort_")) << url;
        EXPECT_EQ(url, urls[0]);
    }
    EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
}

} // namespace
} // namespace GenTL::Testing
