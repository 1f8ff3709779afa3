// A configuration load that runs out of memory, made to by the test allocator: it names the file and its size.
#include "virtual_camera/InterfaceConfigFile.h"

#include "ConfigFileFixture.h"
#include "TestAllocator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace VirtualCamera {
namespace {

using namespace config_test;

// Each case: the size from which an allocation fails, and what then fails: the read of the text, or its scan.
TEST_F(ConfigFile, ALoadThatRunsOutOfMemoryNamesTheFileAndItsSize)
{
    constexpr std::size_t file_bytes = 2'000'000;
    const std::string text = R"({"Devices":[],"Note":")" + std::string(file_bytes - 24, 'x') + R"("})";
    ASSERT_EQ(text.size(), file_bytes);
    const fs::path path = write("large.json", text);
    struct memory_case {
        std::string name;
        std::size_t fails_from;
    };
    const std::vector<memory_case> cases{
        {"the read", file_bytes},
        {"the scan, which holds the long string", file_bytes + 2},
    };
    for (const memory_case& c : cases) {
        SCOPED_TRACE(c.name);
        log.str("");
        auto iface = make_interface();
        test_allocator::fail_from_size = c.fails_from;
        const GenTL::Error result = load_interface_config(*iface, path.string());
        const bool failed_one = test_allocator::fail_from_size == 0;
        test_allocator::fail_from_size = 0;
        EXPECT_TRUE(failed_one);
        const std::string reason =
            path.string() + ": the load ran out of memory, for a file of " + std::to_string(file_bytes) + " bytes";
        EXPECT_EQ(result.code(), GenTL::GC_ERR_ERROR);
        EXPECT_EQ(result.message(), "Failed to load virtual interface config file. " + reason);
        EXPECT_EQ(log.str(), "[error] Invalid data format (" + reason + ")\n");
        EXPECT_TRUE(iface->devices.empty());
    }
}

} // namespace
} // namespace VirtualCamera
