// The configuration file's load and store where POSIX makes names that are no regular file (a FIFO, a device) and
// lets a test close or fill standard output.
#include "virtual_camera/InterfaceConfigFile.h"
#include "virtual_camera/RegisteredInterface.h"

#include "ConfigFileFixture.h"
#include "FifoFile.h"
#include "LoggedReason.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace VirtualCamera {
namespace {

using namespace config_test;
using namespace std::chrono_literals;

constexpr std::string_view load_failed = "Failed to load virtual interface config file.";

// A name that is no regular file is refused at once with the log line, whatever reading it would do.
TEST_F(ConfigFile, LoadFromAnythingButARegularFileFailsWithoutWaiting)
{
    const fifo_file fifo{dir / "fifo.json"};
    ASSERT_TRUE(fifo.made());
    fs::create_directory(dir / "folder.json");
    for (const fs::path& path : {fifo.path(), dir / "folder.json", fs::path{"/dev/zero"}}) {
        SCOPED_TRACE(path.string());
        auto iface = make_interface();
        log.str("");
        GenTL::Error result;
        EXPECT_TRUE(returns_within(
            1s, [&] { result = load_interface_config(*iface, path.string()); }, [&] { fifo.unblock(); }));
        expect_logged_reason(load_failed, result.message(), log.str());
        EXPECT_TRUE(iface->devices.empty());
    }
}

TEST_F(ConfigFile, StoreToAnythingButARegularFileFailsWithoutWaitingAndWritesNothing)
{
    const fifo_file unread{dir / "unread.json"};
    const fifo_file read{dir / "read.json"};
    ASSERT_TRUE(unread.made() && read.made());
    const int reader = ::open(read.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    fs::create_directory(dir / "folder.json");
    auto iface = make_interface();
    add_registered_device(*iface, {}, false);
    for (const fs::path& path : {unread.path(), read.path(), dir / "folder.json"}) {
        SCOPED_TRACE(path.string());
        GenTL::Error result;
        EXPECT_TRUE(returns_within(
            1s, [&] { result = save_interface_config(*iface, path.string()); },
            [&] {
                unread.unblock();
                read.unblock();
            }));
        EXPECT_EQ(result.code(), GenTL::GC_ERR_IO);
    }
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0);
    ::close(reader);
}

// Standard output closed or full: the store fails, and later prints go through.
TEST_F(ConfigFile, AStoreToStdoutThatCannotBePrintedFails)
{
    struct print_case {
        std::string name;
        std::function<void()> break_output;
        std::string reason;
    };
    const std::vector<print_case> cases{
        {"full", [] { ::dup2(::open("/dev/full", O_WRONLY | O_CLOEXEC), STDOUT_FILENO); }, "No space left on device"},
        {"closed", [] { ::close(STDOUT_FILENO); }, "Bad file descriptor"},
        // SIGPIPE at its default, as in any consumer: a print that raised it would end this test.
        {"a pipe nobody reads",
         [] {
             int ends[2];
             ASSERT_EQ(::pipe(ends), 0);
             ::close(ends[0]);
             ::dup2(ends[1], STDOUT_FILENO);
             ::close(ends[1]);
         },
         "Broken pipe"},
    };
    std::signal(SIGPIPE, SIG_DFL);
    auto iface = make_interface();
    for (const print_case& c : cases) {
        SCOPED_TRACE(c.name);
        log.str("");
        std::cout << std::flush;
        const int kept = ::dup(STDOUT_FILENO);
        c.break_output();
        const GenTL::Error result = save_interface_config(*iface, "stdout");
        ::dup2(kept, STDOUT_FILENO);
        ::close(kept);
        EXPECT_EQ(result.code(), GenTL::GC_ERR_IO);
        const std::string said = "Failed to store virtual interface config file. Standard output refused the file: " +
                                 c.reason + "; no file was written.";
        EXPECT_EQ(result.message(), said);
        EXPECT_EQ(log.str(), "[error] " + said + "\n");
        testing::internal::CaptureStdout();
        EXPECT_TRUE(save_interface_config(*iface, "stdout").ok());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "{\n    \"Devices\": []\n}\n");
    }
}

} // namespace
} // namespace VirtualCamera
