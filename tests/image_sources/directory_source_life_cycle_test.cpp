// The ends of a directory source's life while its worker walks and decodes a folder: replaced, reset to the
// pattern, stopped, or closed with its stream, its device or the whole library. Each must return at once and
// leave nothing behind: no handle or object, and, in the address-sanitizer build, no memory (each case runs
// in a process of its own, checked for leaks at its exit).
#include "stream_buffer_flow_support.h"

#include <GenTL/GenTL_producer_ext.h>

#include <fmt/format.h>

#include <chrono>
#include <future>

using namespace GenTL;
using namespace std::chrono_literals;

namespace {

class DirectorySourceLifeCycle;

struct end_of_life {
    const char* name;
    void (DirectorySourceLifeCycle::*end)();
};

class DirectorySourceLifeCycle : public DirectoryStream, public testing::WithParamInterface<end_of_life> {
public:
    void replace_by_another_folder() { ASSERT_TRUE(stream->set_image_source_path(dir.path().string()).ok()); }
    void reset_to_the_pattern() { ASSERT_TRUE(stream->set_image_source_path("").ok()); }
    void stop() { stream->stop_acquisition_thread(); }
    void close_stream() { EXPECT_EQ(DSClose(ds), GC_ERR_SUCCESS); }
    void close_device() { EXPECT_EQ(DevClose(dev), GC_ERR_SUCCESS); }
    void close_library() { EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS); }

protected:
    temp_dir many;
};

TEST_P(DirectorySourceLifeCycle, EndsWhileItsWorkerDecodesAndLeavesNothingBehind)
{
    // Enough images of a size that takes a while to decode that the first pass is still going on below.
    for (int i = 0; i < 40; ++i)
        write_image(many / fmt::format("{:02}.png", i), numbered_image(640, 480));
    ASSERT_TRUE(stream->set_image_source_path(many.path().string()).ok());
    for (const auto buffer : announce(8))
        ASSERT_EQ(DSQueueBuffer(ds, buffer), GC_ERR_SUCCESS);
    ASSERT_TRUE(stream->start_acquisition_thread().ok());
    ASSERT_NE(next_buffer(5000), nullptr); // the worker is in its first pass

    auto ended = std::async(std::launch::async, [this] { (this->*GetParam().end)(); });
    EXPECT_EQ(ended.wait_for(5s), std::future_status::ready);
    ended.get();

    // What is still open goes with the library; the fixture has nothing left to stop.
    GCCloseLib();
    stream = nullptr;
    EXPECT_EQ(HandleMapCount(), 0u);
    EXPECT_EQ(ObjectTrackerCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, DirectorySourceLifeCycle,
    testing::Values(end_of_life{"ReplacedByAnotherFolder", &DirectorySourceLifeCycle::replace_by_another_folder},
                    end_of_life{"ResetToThePattern", &DirectorySourceLifeCycle::reset_to_the_pattern},
                    end_of_life{"Stopped", &DirectorySourceLifeCycle::stop},
                    end_of_life{"StreamClosed", &DirectorySourceLifeCycle::close_stream},
                    end_of_life{"DeviceClosed", &DirectorySourceLifeCycle::close_device},
                    end_of_life{"LibraryClosed", &DirectorySourceLifeCycle::close_library}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
