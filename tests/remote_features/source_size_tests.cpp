// GeneratorSourceUpdateDimensions: a new image source gives Width and Height its images' size, through GenApi
// on the loaded producer.
#include "RemoteDeviceFixture.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace GenTL;
namespace fs = std::filesystem;

namespace {

// Every pixel holds its own coordinates, so a frame shows where each pixel came from.
cv::Mat numbered_image(int width, int height)
{
    // cv::Mat takes rows before columns. The coordinates are stored as bytes and repeat after 256,
    // so pixels are told apart only in images up to 256 a side; the 9000 lines of tall.png wrap,
    // but only its size is used.
    cv::Mat image(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7);
    return image;
}

class SourceSize : public RemoteDeviceWithFolder {
protected:
    // The name may lead into a subfolder of the fixture's folder, which the test has to create
    // first.
    fs::path image(const std::string& name, int width, int height)
    {
        const fs::path path = folder / name;
        EXPECT_TRUE(cv::imwrite(path.string(), numbered_image(width, height))) << path;
        return path;
    }
    using sized = std::pair<int64_t, int64_t>;
    // A feature that cannot be read becomes -1, which equals no expected size, so the comparison
    // fails instead of the access.
    sized size()
    {
        return {features().get_integer("Width").value_or(-1), features().get_integer("Height").value_or(-1)};
    }
    // The size the data stream reports through GenTL, read apart from the PayloadSize feature so
    // that a test can see whether both follow a new source.
    size_t stream_payload_size()
    {
        size_t payload = 0;
        size_t length = sizeof payload;
        INFO_DATATYPE type{};
        EXPECT_EQ(gentl.DSGetInfo(stream, STREAM_INFO_PAYLOAD_SIZE, &type, &payload, &length), GC_ERR_SUCCESS);
        return payload;
    }
    // Sets the path and answers what the producer logged meanwhile.
    std::string set_path_logged(const fs::path& path)
    {
        // Only the write is captured: the caller's image is created while the argument is
        // evaluated, before this line. The capture is ended before anything else, as GoogleTest
        // allows just one on stderr at a time.
        testing::internal::CaptureStderr();
        const auto refused = features().set("GeneratorSourcePath", path.string());
        const std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_EQ(refused, std::nullopt);
        return logged;
    }
};

TEST_F(SourceSize, AnImageGivesWidthHeightAndPayloadAndItsFramesHoldItsPixels)
{
    // The defaults this test rests on: the flag is on, and BGR8 takes 3 bytes a pixel, so 40 x 30
    // gives 3600.
    ASSERT_EQ(features().get("GeneratorSourceUpdateDimensions"), "true");
    ASSERT_EQ(features().get("PixelFormat"), "BGR8");
    ASSERT_EQ(features().set("GeneratorSourcePath", image("small.png", 40, 30).string()), std::nullopt);
    EXPECT_EQ(size(), sized(40, 30));
    EXPECT_EQ(features().get_integer("PayloadSize"), 3600);
    // Asserted, because the buffers queued next are allocated with this size.
    ASSERT_EQ(stream_payload_size(), 3600u);

    queue_buffers(5, 3600);
    // The stream is started before the device, so that it is ready for the first frame; the end of
    // the test stops them in the opposite order.
    ASSERT_EQ(gentl.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    ASSERT_EQ(features().execute("AcquisitionStart"), std::nullopt);
    EVENT_NEW_BUFFER_DATA data{};
    size_t length = sizeof data;
    ASSERT_EQ(gentl.EventGetData(new_buffer, &data, &length, 5000), GC_ERR_SUCCESS);
    const auto* pixels = info<uint8_t*>(data.BufferHandle, BUFFER_INFO_BASE);
    EXPECT_EQ(info<size_t>(data.BufferHandle, BUFFER_INFO_SIZE_FILLED), 3600u);
    EXPECT_EQ(info<size_t>(data.BufferHandle, BUFFER_INFO_WIDTH), 40u);
    EXPECT_EQ(info<size_t>(data.BufferHandle, BUFFER_INFO_HEIGHT), 30u);
    // The Mat constructor only wraps the producer's buffer, and takes a non-const pointer; clone()
    // makes a copy of its own.
    const cv::Mat frame = cv::Mat(30, 40, CV_8UC3, const_cast<uint8_t*>(pixels)).clone();
    // NORM_INF is the largest difference in any channel, so 0 means that all pixels are equal.
    // This can be asked for because PNG is lossless.
    EXPECT_EQ(cv::norm(frame, numbered_image(40, 30), cv::NORM_INF), 0.0);
    EXPECT_EQ(features().execute("AcquisitionStop"), std::nullopt);
    EXPECT_EQ(gentl.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

// Through the link, the full-size frame takes six seconds, the taken one less than the frame period.
TEST_F(SourceSize, ATakenSizeLimitsResultingFrameRateByItsPayload)
{
    ASSERT_EQ(features().set("DeviceLinkThroughputLimit", "1000000"), std::nullopt);
    const double before = frame_rate_of_inputs();
    ASSERT_NEAR(resulting_frame_rate(), before, before * 1e-6);
    ASSERT_EQ(features().set("GeneratorSourcePath", image("small.png", 40, 30).string()), std::nullopt);
    ASSERT_EQ(size(), sized(40, 30));
    const double after = frame_rate_of_inputs();
    // Makes sure that the new size really moves the expected rate. If both rates were near each
    // other, a ResultingFrameRate left stale would pass the last check.
    ASSERT_GT(after, 2 * before);
    EXPECT_NEAR(resulting_frame_rate(), after, after * 1e-6);
}

TEST_F(SourceSize, WithTheFlagOffASecondImageLeavesTheSize)
{
    ASSERT_EQ(features().set("GeneratorSourcePath", image("first.png", 40, 30).string()), std::nullopt);
    ASSERT_EQ(size(), sized(40, 30));
    // Turned off only after the first image has given its size, so 40 x 30 is a taken size and not
    // the default. The second image would give 64 x 48 and 9216 bytes.
    ASSERT_EQ(features().set("GeneratorSourceUpdateDimensions", "false"), std::nullopt);
    ASSERT_EQ(features().set("GeneratorSourcePath", image("second.png", 64, 48).string()), std::nullopt);
    EXPECT_EQ(size(), sized(40, 30));
    EXPECT_EQ(features().get_integer("PayloadSize"), 3600);
}

TEST_F(SourceSize, AFolderGivesItsFirstImageThatDecodes)
{
    const fs::path images = folder / "images";
    fs::create_directory(images);
    // Neither this file nor the text file can give a size, so the folder's size has to come from
    // only.png, the one image that decodes.
    std::ofstream(images / "broken.png", std::ios::binary) << "not an image";
    std::ofstream(images / "notes.txt", std::ios::binary) << "no image here";
    image("images/only.png", 48, 20);
    ASSERT_EQ(features().set("GeneratorSourcePath", images.string()), std::nullopt);
    EXPECT_EQ(size(), sized(48, 20));
    EXPECT_EQ(stream_payload_size(), 48u * 20u * 3u);
}

// The source changes all the same; the size stays and the log says why, naming the device.
TEST_F(SourceSize, ASizeOutsideTheLimitsOrALockedFormatStaysAndIsLogged)
{
    // Gives the size that every refused image below must leave in place.
    ASSERT_EQ(features().set("GeneratorSourcePath", image("first.png", 40, 30).string()), std::nullopt);
    struct refusal_case {
        const char* name;
        int width;
        int height;
        const char* reason;
    };
    // One case for each way to miss the limits: 41 is odd and falls between the steps of Width,
    // 9000 is above the largest Height, and 8 is below the smallest Width.
    for (const refusal_case& c : {refusal_case{"odd.png", 41, 30, "outside the limits of Width"},
                                  refusal_case{"tall.png", 40, 9000, "outside the limits of Height"},
                                  refusal_case{"tiny.png", 8, 8, "outside the limits of Width"}}) {
        SCOPED_TRACE(c.name);
        const std::string logged = set_path_logged(image(c.name, c.width, c.height));
        EXPECT_EQ(size(), sized(40, 30));
        EXPECT_NE(logged.find("[VirtualCamera] [warning] device '" + device_id + "': Width and Height stay 40 x 30"),
                  std::string::npos)
            << logged;
        EXPECT_NE(logged.find(c.reason), std::string::npos) << logged;
        // The path is read back in canonical form, with symbolic links resolved, so the expected
        // one is made canonical too. It also proves that the source changed although the size did
        // not.
        EXPECT_EQ(features().get("GeneratorSourcePath"), fs::canonical(folder / c.name).string());
    }

    // Now the size itself is acceptable, 64 x 48, and only the running acquisition stands against
    // it, so the log has to give that as the reason.
    queue_buffers(5, 3600);
    ASSERT_EQ(gentl.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    ASSERT_EQ(features().execute("AcquisitionStart"), std::nullopt);
    const std::string logged = set_path_logged(image("while_running.png", 64, 48));
    EXPECT_EQ(size(), sized(40, 30));
    EXPECT_NE(logged.find("while the acquisition runs"), std::string::npos) << logged;
    EXPECT_EQ(features().execute("AcquisitionStop"), std::nullopt);
    EXPECT_EQ(gentl.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

// Images of the size the stream has already, a file's or a folder's, change the source without a word, also
// while TLParamsLocked or a running acquisition holds the format; so does a folder without an image, which has
// no size to take (what it lacks is said when it streams, so it is changed to here only while nothing streams).
TEST_F(SourceSize, ImagesOfTheStreamsSizeChangeTheSourceSilently)
{
    ASSERT_EQ(features().set("GeneratorSourcePath", image("first.png", 40, 30).string()), std::nullopt);
    const fs::path images = folder / "images";
    fs::create_directory(images);
    image("images/same.png", 40, 30);
    const fs::path no_images = folder / "no_images";
    fs::create_directory(no_images);
    const auto expect_silent = [&](const char* state, const std::vector<fs::path>& sources) {
        SCOPED_TRACE(state);
        for (const fs::path& source : sources) {
            EXPECT_EQ(set_path_logged(source), "") << source;
            EXPECT_EQ(features().get("GeneratorSourcePath"), fs::canonical(source).string());
        }
        EXPECT_EQ(size(), sized(40, 30));
    };
    // The order makes every write a real change: the source is first.png before this call, and
    // each list ends with a source other than the one the next list begins with.
    expect_silent("idle", {no_images, image("same.png", 40, 30), images});
    ASSERT_EQ(features().set("TLParamsLocked", "1"), std::nullopt);
    expect_silent("TLParamsLocked", {no_images, image("same.png", 40, 30), images});
    // Unlocked again, so that the last round tests the running acquisition by itself.
    ASSERT_EQ(features().set("TLParamsLocked", "0"), std::nullopt);
    queue_buffers(5, 3600);
    ASSERT_EQ(gentl.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    ASSERT_EQ(features().execute("AcquisitionStart"), std::nullopt);
    expect_silent("acquiring", {image("same.png", 40, 30), images});
    EXPECT_EQ(features().execute("AcquisitionStop"), std::nullopt);
    EXPECT_EQ(gentl.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

} // namespace
