/*
 * Selects image sources by path on a real stream and checks what the acquisition thread then
 * delivers. The path may name an image file or a folder, or be empty for the pattern, and is set
 * both before and during acquisition; stored_path shows what was kept of it. Frames are taken with
 * next_frame, which requeues each buffer, so a few buffers keep the stream going. The last two
 * tests stop the thread while a folder of files is being worked through.
 */
#include "acquisition_fixture.h"
#include "image_source_support.h"

#include "FifoFile.h"

#include <chrono>
#include <memory>
#include <thread>

using namespace GenTL;

namespace {

namespace fs = std::filesystem;

constexpr int width = 640;
constexpr int height = 480;
constexpr size_t frame_bytes = width * height * 3;

class SourceSelection : public Acquisition {
protected:
    void SetUp() override
    {
        Acquisition::SetUp();
        configure(width, height, bgr8, 100.0f, true);
    }

    // The lambda returns by value, so a copy leaves with_properties rather than a reference into
    // the properties.
    std::string stored_path()
    {
        return stream->device_state()->with_properties(
            [](const VirtualCamera::device_properties& p) { return p.GeneratorSourcePath; });
    }

    // Buffers are queued before the thread starts, so its first frame finds one. A failed
    // assertion here leaves only this method, not the test that called it.
    void start(size_t buffers = 4)
    {
        announce_and_queue(buffers, frame_bytes);
        ASSERT_TRUE(stream->start_acquisition_thread().ok());
    }

    // The next delivered frame's pixels; the buffer goes back into the queue.
    cv::Mat next_frame()
    {
        const auto buffer = next_buffer(5000);
        if (buffer == nullptr) {
            ADD_FAILURE() << "no frame delivered";
            return {};
        }
        auto* data = buffer_info<uint8_t*>(buffer, BUFFER_INFO_BASE);
        // Copied before the buffer is queued again, since the source may overwrite it from then
        // on.
        cv::Mat frame = cv::Mat(height, width, CV_8UC3, data).clone();
        EXPECT_EQ(DSQueueBuffer(ds, buffer), GC_ERR_SUCCESS);
        return frame;
    }

    temp_dir dir;
};

TEST_F(SourceSelection, AnImageFileFillsTheTopLeftAndReadsBackAsItsCanonicalPath)
{
    fs::create_directory(dir / "images");
    const auto image = numbered_image(320, 240);
    write_image(dir / "images/quarter.png", image);
    // The detour through images/.. and the single dot lead to the same file, so the stored path
    // must come back without them.
    const auto written = (dir / "images/../images/./quarter.png").string();
    ASSERT_TRUE(stream->set_image_source_path(written).ok());
    EXPECT_EQ(stored_path(), fs::canonical(written).string());
    EXPECT_NE(stored_path(), written);

    start();
    const auto expected = expected_frame(image, width, height);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(same_pixels(next_frame(), expected)) << "frame " << i;
}

TEST_F(SourceSelection, AFailedSelectionKeepsThePreviousSourceAndPath)
{
    const auto image = solid_image(width, height, {40, 50, 60});
    write_image(dir / "kept.png", image);
    write_text(dir / "notes.txt", "no image here");
    ASSERT_TRUE(stream->set_image_source_path((dir / "kept.png").string()).ok());
    const auto kept = stored_path();

    struct refusal {
        std::string path;
        GC_ERROR code;
        std::string message;
    };
    const auto missing = (dir / "missing.png").string();
    // A path that is neither a regular file nor a folder is turned down by name, even /dev/null,
    // which exists; a regular file that does not decode gives GC_ERR_NO_DATA instead.
    const refusal cases[] = {
        {missing, GC_ERR_INVALID_PARAMETER, "Path is not a file or directory '" + missing + "'."},
        {(dir / "notes.txt").string(), GC_ERR_NO_DATA, "File not found or OpenCV cannot open it"},
        {"/dev/null", GC_ERR_INVALID_PARAMETER, "Path is not a file or directory '/dev/null'."},
    };
    for (const auto& [path, code, message] : cases) {
        const auto result = stream->set_image_source_path(path);
        EXPECT_EQ(result.code(), code) << path;
        EXPECT_EQ(result.message(), message) << path;
        EXPECT_EQ(stored_path(), kept) << path;
    }
    // Started only after all refusals: the stored path alone would not show that the source behind
    // it survived too.
    start();
    EXPECT_TRUE(same_pixels(next_frame(), image));
}

TEST_F(SourceSelection, ADirectoryDeliversItsImagesAndAnEmptyPathReturnsToThePattern)
{
    const auto a = solid_image(width, height, {1, 2, 3});
    write_image(dir / "a.png", a);
    write_image(dir / "b.JPG", solid_image(width, height, {200, 200, 200}));
    write_text(dir / "c.txt", "text");
    ASSERT_TRUE(stream->set_image_source_path(dir.path().string()).ok());
    EXPECT_EQ(stored_path(), fs::canonical(dir.path()).string());
    start();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(same_pixels(next_frame(), a)) << "frame " << i;

    ASSERT_TRUE(stream->set_image_source_path("").ok());
    EXPECT_EQ(stored_path(), "");
    // The directory source hands back the buffers it held (4 at most) before the pattern fills the next one.
    bool pattern_seen = false;
    // With the 4 buffers that start queued, at most four more frames show a.png, so the fifth must
    // differ.
    for (int i = 0; i < 5 && !pattern_seen; ++i)
        pattern_seen = !same_pixels(next_frame(), a);
    EXPECT_TRUE(pattern_seen);
}

TEST_F(SourceSelection, SwitchingToADirectoryWhileAcquiringAndStoppingAmidTwoHundredFiles)
{
    for (int i = 0; i < 200; ++i)
        write_image(dir / fmt::format("{:03}.png", i), solid_image(width, height, {static_cast<uint8_t>(i), 9, 9}));
    start();
    // One pattern frame first, so the switch below meets a thread that is already running.
    next_frame();
    ASSERT_TRUE(stream->set_image_source_path(dir.path().string()).ok());
    for (int i = 0; i < 3; ++i)
        next_frame();
    stream->stop_acquisition_thread();
    EXPECT_FALSE(stream->is_acquisition_thread_running());
}

TEST_F(SourceSelection, FilesOfAStreamedDirectoryReplacedByFifosNeverHoldUpTheStop)
{
    if (!fifos_in_folders)
        GTEST_SKIP() << no_fifos_in_folders;
    std::vector<fs::path> names;
    for (int i = 0; i < 100; ++i) {
        names.push_back(dir / fmt::format("{:03}.png", i));
        write_image(names.back(), solid_image(width, height, {static_cast<uint8_t>(i), 9, 9}));
    }
    ASSERT_TRUE(stream->set_image_source_path(dir.path().string()).ok());
    start();
    for (int i = 0; i < 2; ++i)
        next_frame();
    std::vector<std::unique_ptr<fifo_file>> fifos;
    for (const fs::path& name : names) {
        // A FIFO cannot be created under a name that still exists.
        fs::remove(name);
        fifos.push_back(std::make_unique<fifo_file>(name));
        ASSERT_TRUE(fifos.back()->made());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the worker reaches the FIFOs
    // The stop has one second to return, whatever the worker is trying to open. The second
    // callable releases every FIFO, because the test cannot know which one the worker is waiting
    // on.
    EXPECT_TRUE(returns_within(std::chrono::seconds(1), [&] { stream->stop_acquisition_thread(); }, [&] {
        for (const auto& fifo : fifos)
            fifo->unblock();
    }));
    EXPECT_FALSE(stream->is_acquisition_thread_running());
}

} // namespace
