/*
 * Drives the still-image frame source directly through a fake sink, without a stream. A test
 * writes a file into a temporary folder, opens it as a generator, passes the format to set_format
 * and then configure, queues a buffer and takes it back filled from next_frame. Pixels are
 * compared exactly, so the images shown are stored losslessly as PNG or BMP. Further tests cover
 * refused files, the cache of the last decoded file and the view laid over a decoded image.
 */
#include "image_source_support.h"

#include "FifoFile.h"
#include "fake_sink.h"

#include "virtual_camera/ImageFileSource.h"

#include <img/fourcc.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

using namespace VirtualCamera;

namespace {

struct ImageFileSource : testing::Test {
    temp_dir dir;
    fake_sink sink;

    // Records a failure and returns null when the file is refused, so callers assert on the
    // pointer before they use it. The source works on the fixture's sink and must not outlive it.
    std::unique_ptr<generator_source_base> open(const std::filesystem::path& path)
    {
        auto made = create_image_file_generator(sink, path);
        EXPECT_TRUE(made.has_value()) << made.error().text();
        return made ? std::move(made).value() : nullptr;
    }
};

TEST_F(ImageFileSource, ASmallerImageFillsTheTopLeftOfTheFrameAndTheRestIsZero)
{
    const auto image = numbered_image(320, 240);
    write_image(dir / "quarter.png", image);
    auto source = open(dir / "quarter.png");
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->is_push());
    EXPECT_EQ(source->native_image_size(), (std::pair{320, 240}));

    const auto format = bgr8_format(640, 480);
    source->set_format(format);
    ASSERT_TRUE(source->configure(format).ok());
    for (uint64_t id = 0; id < 2; ++id) {
        auto buffer = sink.make_buffer(format.image_size);
        // Dirties the buffer first, so the zeros expected right of column 319 and below row 239
        // must have been written by the source.
        std::memset(buffer->memory(), 0x5A, format.image_size);
        sink.queue(buffer);
        ASSERT_EQ(source->next_frame(), buffer);
        EXPECT_TRUE(same_pixels(frame_of(buffer, 640, 480), expected_frame(image, 640, 480)));
        EXPECT_EQ(buffer->fill().frame_id, id);
        EXPECT_EQ(buffer->fill().filled_size, format.image_size);
    }
}

TEST_F(ImageFileSource, ALargerImageIsCutAtTheRightAndBottomAndIdsRestartWithEveryRun)
{
    // Of 40 x 30 pixels only columns 0 to 15 and rows 0 to 7 may arrive. Each pixel holds its
    // coordinates, so the last one must read (15, 7, 7); a scaled image would not match.
    const auto image = numbered_image(40, 30);
    write_image(dir / "large.bmp", image);
    auto source = open(dir / "large.bmp");
    ASSERT_NE(source, nullptr);
    const auto format = bgr8_format(16, 8);
    // The second run repeats set_format and configure after stop, and its first frame must carry
    // id 0 again, not 1.
    for (int run = 0; run < 2; ++run) {
        source->set_format(format);
        ASSERT_TRUE(source->configure(format).ok());
        auto buffer = sink.make_buffer(format.image_size);
        sink.queue(buffer);
        ASSERT_EQ(source->next_frame(), buffer);
        EXPECT_EQ(buffer->fill().frame_id, 0u);
        EXPECT_TRUE(same_pixels(frame_of(buffer, 16, 8), expected_frame(image, 16, 8)));
        source->stop();
    }
}

TEST_F(ImageFileSource, GreyAndTransparentImagesAreDeliveredAsBgr)
{
    cv::Mat grey(4, 4, CV_8UC1, cv::Scalar(90));
    // Alpha 0 makes the image fully transparent, yet 10, 20, 30 must come through: the alpha
    // channel is dropped, not blended over black.
    cv::Mat transparent(4, 4, CV_8UC4, cv::Scalar(10, 20, 30, 0));
    write_image(dir / "grey.png", grey);
    write_image(dir / "transparent.png", transparent);
    const std::pair<const char*, cv::Mat> cases[] = {
        {"grey.png", solid_image(4, 4, {90, 90, 90})},
        {"transparent.png", solid_image(4, 4, {10, 20, 30})},
    };
    const auto format = bgr8_format(4, 4);
    for (const auto& [name, expected] : cases) {
        auto source = open(dir / name);
        ASSERT_NE(source, nullptr);
        source->set_format(format);
        ASSERT_TRUE(source->configure(format).ok());
        auto buffer = sink.make_buffer(format.image_size);
        sink.queue(buffer);
        ASSERT_EQ(source->next_frame(), buffer);
        EXPECT_TRUE(same_pixels(frame_of(buffer, 4, 4), expected)) << name;
    }
}

TEST_F(ImageFileSource, WithoutAQueuedBufferAFrameIsLostAndSpendsNoId)
{
    write_image(dir / "a.png", solid_image(4, 4, {1, 2, 3}));
    auto source = open(dir / "a.png");
    ASSERT_NE(source, nullptr);
    const auto format = bgr8_format(4, 4);
    source->set_format(format);
    ASSERT_TRUE(source->configure(format).ok());
    // With nothing queued the call returns null and the sink counts one loss; the next frame then
    // gets id 0, not 1.
    EXPECT_EQ(source->next_frame(), nullptr);
    EXPECT_EQ(sink.lost(), 1);
    sink.queue(sink.make_buffer(format.image_size));
    EXPECT_EQ(source->next_frame()->fill().frame_id, 0u);
}

TEST_F(ImageFileSource, AFileThatIsNoImageIsRefused)
{
    write_text(dir / "notes.txt", "not an image");
    write_text(dir / "broken.png", "\x89PNG\r\n\x1a\n truncated");
    write_text(dir / "empty.jpg", "");
    for (const char* name : {"notes.txt", "broken.png", "empty.jpg", "missing.png"}) {
        const auto made = create_image_file_generator(sink, dir / name);
        ASSERT_FALSE(made.has_value()) << name;
        EXPECT_EQ(made.error().code(), GenTL::GC_ERR_NO_DATA) << name;
        EXPECT_EQ(made.error().message(), "File not found or OpenCV cannot open it") << name;
    }
}

// The check that a name is a regular file and the read are one: a FIFO or a device given here directly, as after
// a swap behind the caller's check, is refused at once.
TEST_F(ImageFileSource, AFifoOrADeviceIsRefusedWithoutWaiting)
{
    if (!fifos_in_folders)
        GTEST_SKIP() << no_fifos_in_folders;
    const fifo_file fifo{dir / "pipe.png"};
    ASSERT_TRUE(fifo.made());
    for (const std::filesystem::path& path : {fifo.path(), std::filesystem::path{"/dev/zero"}}) {
        std::optional<GenTL::Expected<std::unique_ptr<generator_source_base>>> made;
        // Opening a FIFO for reading normally waits for a writer, and /dev/zero never reaches its
        // end, so a plain open and read could hang on either. The last callable is there to
        // release a reader stuck on the FIFO.
        EXPECT_TRUE(returns_within(
            std::chrono::seconds(1), [&] { made.emplace(create_image_file_generator(sink, path)); },
            [&] { fifo.unblock(); }))
            << path;
        ASSERT_TRUE(made.has_value());
        ASSERT_FALSE(made->has_value()) << path;
        EXPECT_EQ(made->error().code(), GenTL::GC_ERR_NO_DATA) << path;
    }
}

} // namespace

// A file chosen again comes from memory (the same pixels, not a copy) until it changes; only the last file is
// kept.
TEST(LastDecodedFile, DecodesAFileAgainOnlyOnceItChangedOrAnotherCameBetween)
{
    temp_dir dir;
    const auto still = dir / "still.png";
    write_image(still, solid_image(8, 4, {1, 2, 3}));
    write_image(dir / "other.png", solid_image(8, 4, {4, 5, 6}));
    last_decoded_file last;
    const cv::Mat first = last.decode(still);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(last.decode(still).data, first.data);

    write_image(still, solid_image(8, 4, {9, 9, 9}));
    // Two writes can fall within one tick of the file clock, so the time is moved on by a second
    // to make the change visible.
    std::filesystem::last_write_time(still, std::filesystem::last_write_time(still) + std::chrono::seconds(1));
    const cv::Mat changed = last.decode(still);
    EXPECT_EQ(changed.at<cv::Vec3b>(0, 0), cv::Vec3b(9, 9, 9));

    EXPECT_EQ(last.decode(dir / "other.png").at<cv::Vec3b>(0, 0), cv::Vec3b(4, 5, 6));
    // The Mat from the previous decode still holds its pixels here, so a new decode cannot land at
    // the same address; a different pointer proves that other.png pushed the first file out.
    EXPECT_NE(last.decode(still).data, changed.data);
}

TEST(WrapCvImage, ViewsTheDecodedPixelsInPlaceWithPackedRows)
{
    cv::Mat image(3, 5, CV_8UC3);
    for (int i = 0; i < static_cast<int>(image.total() * 3); ++i)
        image.data[i] = static_cast<uint8_t>(i);
    const auto view = wrap_cv_image(image, img::make_fourcc("BGR3"));
    EXPECT_EQ(view.fourcc, img::make_fourcc("BGR3"));
    EXPECT_EQ(view.width, 5);
    EXPECT_EQ(view.height, 3);
    EXPECT_EQ(view.planes[0].data, image.data); // no copy: the frame is converted straight from the decoder's pixels
    EXPECT_EQ(view.planes[0].pitch, 15);
    EXPECT_EQ(view.data_size, 45);
    // Row 2, column 4, red: 30 + 12 + 2 = 44, the last of the 45 bytes.
    EXPECT_EQ(view.planes[0].data[2 * 15 + 4 * 3 + 2], image.at<cv::Vec3b>(2, 4)[2]);
}
