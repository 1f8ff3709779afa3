#include "image_source_support.h"

#include "FifoFile.h"
#include "fake_sink.h"

#include "virtual_camera/DirectoryImageSource.h"

#include "gentl_producer/Logging.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace VirtualCamera;
using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

// A 1x1 GIF: a valid file that this image library has no decoder for.
constexpr unsigned char one_pixel_gif[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
    0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
    0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

struct DirectorySource : testing::Test {
    static constexpr int width = 8;
    static constexpr int height = 6;

    temp_dir dir;
    fake_sink sink;
    std::unique_ptr<generator_source_base> source;
    GenTL::Producer::stream_image_format format = bgr8_format(width, height);

    void TearDown() override
    {
        if (source)
            source->stop();
    }

    void start(const fs::path& path)
    {
        auto made = create_directory_generator(sink, path);
        ASSERT_TRUE(made.has_value()) << made.error().text();
        source = std::move(made).value();
        ASSERT_TRUE(source->is_push());
        source->set_format(format);
        ASSERT_TRUE(source->configure(format).ok());
    }

    fake_sink::buffer_ptr offer()
    {
        auto buffer = sink.make_buffer(format.image_size);
        EXPECT_TRUE(source->offer_buffer(buffer));
        return buffer;
    }

    // The next finished frame; empty when none comes (the bound only keeps a broken source from hanging the test).
    fake_sink::buffer_ptr wait_frame()
    {
        for (auto waited = 0ms; waited < 10s; waited += 1ms) {
            if (auto buffer = source->next_frame())
                return buffer;
            std::this_thread::sleep_for(1ms);
        }
        return {};
    }

    void expect_next_frame(const fake_sink::buffer_ptr& offered, const cv::Mat& image)
    {
        const auto buffer = wait_frame();
        ASSERT_EQ(buffer, offered);
        EXPECT_TRUE(same_pixels(frame_of(buffer, width, height), image));
    }

    // Offers one buffer at a time and returns each finished frame's pixels, in frame-id order.
    std::vector<cv::Mat> frames(size_t count)
    {
        std::vector<cv::Mat> pixels;
        for (size_t i = 0; i < count; ++i) {
            const auto offered = offer();
            const auto buffer = wait_frame();
            if (buffer != offered) {
                ADD_FAILURE() << "frame " << i << " not delivered";
                break;
            }
            EXPECT_EQ(buffer->fill().frame_id, i);
            pixels.push_back(frame_of(buffer, width, height));
        }
        return pixels;
    }

    // The images of the directory in the order the file system lists them.
    std::vector<fs::path> listed_in_order() const
    {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator{dir.path()})
            names.push_back(entry.path().filename());
        return names;
    }
};

TEST(DirectoryImageFiles, AcceptOnlyRegularFilesWithAnImageExtensionOfExactlyThatSpelling)
{
    temp_dir dir;
    const std::pair<const char*, bool> names[] = {
        {"a.png", true},      {"b.JPG", false}, {"c.txt", false},  {"d.tif", false},   {"e.tiff", true},
        {"f.jpeg", true},     {"g.jpg", true},  {"h.bmp", true},   {"i.dib", true},    {"j.gif", true},
        {"k.png.txt", false}, {".png", false},  {"noext", false},  {"l.Png", false},   {"m.txt.png", true},
    };
    for (const auto& [name, accepted] : names) {
        write_text(dir / name, "x");
        EXPECT_EQ(is_accepted_image_file(fs::directory_entry{dir / name}), accepted) << name;
    }
    fs::create_directory(dir / "folder.png");
    EXPECT_FALSE(is_accepted_image_file(fs::directory_entry{dir / "folder.png"}));
    std::error_code link_error;
    fs::create_symlink(dir / "a.png", dir / "link.png", link_error);
    if (link_error)
        GTEST_SKIP() << "no symbolic link can be made here (Wine makes none): " << link_error.message();
    EXPECT_TRUE(is_accepted_image_file(fs::directory_entry{dir / "link.png"}));
    fs::create_symlink(dir / "gone.png", dir / "dangling.png");
    EXPECT_FALSE(is_accepted_image_file(fs::directory_entry{dir / "dangling.png"}));
}

TEST_F(DirectorySource, DeliversOnlyTheAcceptedImageOfTheDirectory)
{
    const auto a = solid_image(width, height, {10, 20, 30});
    write_image(dir / "a.png", a);
    write_image(dir / "b.JPG", solid_image(width, height, {200, 0, 0}));
    write_text(dir / "c.txt", "not an image");
    start(dir.path());
    for (const auto& frame : frames(4))
        EXPECT_TRUE(same_pixels(frame, a));
}

TEST_F(DirectorySource, CyclesThroughItsImagesInTheOrderTheDirectoryListsThem)
{
    const std::vector<std::pair<const char*, cv::Mat>> images = {
        {"red.png", solid_image(width, height, {0, 0, 255})},
        {"green.bmp", solid_image(width, height, {0, 255, 0})},
        {"blue.tiff", solid_image(width, height, {255, 0, 0})},
    };
    for (const auto& [name, image] : images)
        write_image(dir / name, image);
    std::vector<cv::Mat> in_order;
    for (const auto& name : listed_in_order())
        for (const auto& [image_name, image] : images)
            if (name == image_name)
                in_order.push_back(image);
    start(dir.path());
    const auto delivered = frames(7);
    ASSERT_EQ(delivered.size(), 7u);
    for (size_t id = 0; id < delivered.size(); ++id)
        EXPECT_TRUE(same_pixels(delivered[id], in_order[id % 3])) << "frame " << id;
}

TEST_F(DirectorySource, ImagesOfAnotherSizeAreCutOrPaddedWithZeros)
{
    const auto small = numbered_image(3, 2);
    write_image(dir / "small.png", small);
    start(dir.path());
    const auto delivered = frames(1);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_TRUE(same_pixels(delivered[0], expected_frame(small, width, height)));
}

TEST_F(DirectorySource, SkipsFilesThatDoNotDecodeGifIncluded)
{
    const auto good = solid_image(width, height, {1, 2, 3});
    write_image(dir / "good.png", good);
    write_text(dir / "broken.png", "\x89PNG\r\n\x1a\n truncated");
    write_text(dir / "empty.jpg", "");
    write_text(dir / "text.bmp", "BM but not really");
    write_text(dir / "picture.gif", {reinterpret_cast<const char*>(one_pixel_gif), sizeof one_pixel_gif});
    start(dir.path());
    for (const auto& frame : frames(6))
        EXPECT_TRUE(same_pixels(frame, good));
    EXPECT_EQ(source->native_image_size(), (std::pair{width, height}));
}

TEST_F(DirectorySource, WithNothingDecodableItDeliversNothingUntilAnImageIsWritten)
{
    // An empty directory, and one whose only image does not decode yet: that file is read again once it changed.
    for (const bool placeholder : {false, true}) {
        const auto folder = dir / (placeholder ? "placeholder" : "empty");
        fs::create_directory(folder);
        if (placeholder)
            write_text(folder / "later.png", "not yet an image");
        start(folder);
        EXPECT_EQ(source->native_image_size(), std::nullopt);
        const auto offered = offer();
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(source->next_frame(), nullptr);
        const auto image = solid_image(width, height, {11, 12, 13});
        write_image(folder / "later.png", image);
        expect_next_frame(offered, image);
        source->stop();
    }
}

// Decoded images are kept by the file's name, modification time and size: a file rewritten behind the
// source's back with its old time and size keeps showing the kept image, a new time shows the new one.
TEST_F(DirectorySource, KeepsEachDecodedImageUntilItsFileChanges)
{
    const auto first = solid_image(width, height, {10, 20, 30});
    const auto second = solid_image(width, height, {40, 50, 60});
    const auto file = dir / "a.bmp"; // uncompressed: both images make files of one size
    write_image(file, first);
    const auto written = fs::last_write_time(file);
    const auto size = fs::file_size(file);
    start(dir.path());
    ASSERT_TRUE(same_pixels(frames(1).at(0), first));

    // Written elsewhere and renamed over it, so that the worker never lists a half-made change.
    const temp_dir elsewhere;
    const auto replacement = elsewhere / "a.bmp";
    write_image(replacement, second);
    ASSERT_EQ(fs::file_size(replacement), size);
    fs::last_write_time(replacement, written);
    fs::rename(replacement, file);
    expect_next_frame(offer(), first);

    fs::last_write_time(file, written + std::chrono::seconds{1});
    // The pass under way may still serve the kept image once; the next one reads the file again.
    auto offered = offer();
    auto buffer = wait_frame();
    ASSERT_EQ(buffer, offered);
    if (!same_pixels(frame_of(buffer, width, height), second))
        expect_next_frame(offer(), second);
}

// The producer's log lines, in place of its own logger until destroyed; read under the sink's lock, also while the
// source's worker logs.
class captured_log {
public:
    captured_log()
    {
        logger_->set_pattern("%v");
        GenTL::Producer::set_loggers(logger_, logger_);
    }
    ~captured_log() { GenTL::Producer::init_logging("image_sources"); }
    captured_log(const captured_log&) = delete;
    captured_log& operator=(const captured_log&) = delete;

    std::string text() const
    {
        std::string lines;
        for (const std::string& line : sink_->last_formatted())
            lines += line;
        return lines;
    }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_ =
        std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096);
    std::shared_ptr<spdlog::logger> logger_ = std::make_shared<spdlog::logger>("capture", sink_);
};

TEST_F(DirectorySource, SaysOnceWhenTheDirectoryHoldsNoFileItReads)
{
    const captured_log log;
    for (const char* name : {"b.JPG", "c.tif", "d.PNG", "e.webp", "f.txt"})
        write_text(dir / name, "x");
    start(dir.path());
    const auto offered = offer();
    std::this_thread::sleep_for(350ms); // several passes
    EXPECT_EQ(source->next_frame(), nullptr);
    const auto image = solid_image(width, height, {11, 12, 13});
    write_image(dir / "a.png", image);
    expect_next_frame(offered, image);

    const std::string text = log.text();
    const std::string said = fmt::format("'{}' holds no image file to stream: only names ending in .bmp .dib .jpg "
                                         ".jpeg .png .gif .tiff are read, letter case as written",
                                         dir.path().string());
    const auto at = text.find(said);
    EXPECT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find(said, at + 1), std::string::npos) << text;
}

// Of the files that do not decode only the first few of a pass are named; one line counts the rest, and a later pass
// says nothing of files it skipped before.
TEST_F(DirectorySource, NamesOnlyTheFirstFewFilesThatDoNotDecodeAndCountsTheRest)
{
    const captured_log log;
    for (int i = 0; i < 1000; ++i)
        write_text(dir / fmt::format("bad{}.png", i), "not an image");
    start(dir.path());
    const std::string counted = fmt::format("and 995 more files not readable as images in '{}'\n", dir.path().string());
    for (auto waited = 0ms; waited < 10s && log.text().find(counted) == std::string::npos; waited += 10ms)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(250ms); // more passes
    source->stop();
    const std::string text = log.text();
    const auto count = [&text](const std::string& part) {
        std::size_t found = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++found;
        return found;
    };
    EXPECT_EQ(count(counted), 1u) << text.substr(0, 2000);
    EXPECT_EQ(count("Skipped '"), 5u) << text.substr(0, 2000);
}

TEST_F(DirectorySource, SurvivesItsDirectoryVanishingAndServesItAgainWhenItReturns)
{
    const auto image = solid_image(width, height, {7, 8, 9});
    write_image(dir / "a.png", image);
    start(dir.path());
    ASSERT_EQ(frames(1).size(), 1u);
    fs::remove_all(dir.path());
    const auto offered = offer();
    std::this_thread::sleep_for(50ms);
    fs::create_directory(dir.path());
    write_image(dir / "a.png", image);
    expect_next_frame(offered, image);
    EXPECT_EQ(offered->fill().frame_id, 1u);
}

TEST_F(DirectorySource, StopInTheMiddleOfAPassOverManyFilesReturnsEveryBuffer)
{
    for (int i = 0; i < 200; ++i)
        write_image(dir / fmt::format("{:03}.png", i), solid_image(width, height, {static_cast<uint8_t>(i), 0, 0}));
    start(dir.path());
    std::vector<fake_sink::buffer_ptr> offered;
    for (int i = 0; i < 3; ++i)
        offered.push_back(offer());
    ASSERT_NE(wait_frame(), nullptr);
    source->stop();
    // Everything the worker had not handed out yet comes back through the sink, nothing twice.
    EXPECT_EQ(sink.delivered().size(), 2u);
    EXPECT_FALSE(source->offer_buffer(sink.make_buffer(format.image_size)));
}

// The worker walks a listing read at the start of its pass; files swapped for FIFOs behind it are opened
// without waiting, so a stop still ends it at once.
TEST_F(DirectorySource, FilesReplacedByFifosWhileItRunsNeverHoldUpAStop)
{
    if (!fifos_in_folders)
        GTEST_SKIP() << no_fifos_in_folders;
    std::vector<fs::path> names;
    for (int i = 0; i < 50; ++i) {
        names.push_back(dir / fmt::format("{:03}.png", i));
        write_image(names.back(), solid_image(width, height, {static_cast<uint8_t>(i), 0, 0}));
    }
    start(dir.path());
    ASSERT_EQ(frames(1).size(), 1u);
    std::vector<std::unique_ptr<fifo_file>> fifos;
    for (const fs::path& name : names) {
        fs::remove(name);
        fifos.push_back(std::make_unique<fifo_file>(name));
        ASSERT_TRUE(fifos.back()->made());
    }
    for (int i = 0; i < 3; ++i)
        offer();
    std::this_thread::sleep_for(100ms); // the worker reaches the FIFOs
    EXPECT_TRUE(returns_within(1s, [&] { source->stop(); }, [&] {
        for (const auto& fifo : fifos)
            fifo->unblock();
    }));
}

TEST_F(DirectorySource, ConfiguredAgainAfterStopItStartsOverWithId0)
{
    write_image(dir / "a.png", solid_image(width, height, {1, 1, 1}));
    start(dir.path());
    ASSERT_EQ(frames(2).size(), 2u);
    source->stop();
    ASSERT_TRUE(source->configure(format).ok());
    EXPECT_EQ(frames(1).size(), 1u);
}

TEST(DirectorySourceFactory, RefusesAPathThatIsNoDirectory)
{
    temp_dir dir;
    fake_sink sink;
    write_image(dir / "a.png", solid_image(2, 2, {0, 0, 0}));
    for (const auto& path : {dir / "a.png", dir / "missing"}) {
        const auto made = create_directory_generator(sink, path);
        ASSERT_FALSE(made.has_value()) << path;
        EXPECT_EQ(made.error().code(), GenTL::GC_ERR_INVALID_PARAMETER);
        EXPECT_EQ(made.error().message(), fmt::format("'{}' is not a directory", path.string()));
    }
}

} // namespace
