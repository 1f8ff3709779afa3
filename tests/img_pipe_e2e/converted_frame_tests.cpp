#include "grabbed_frames.h"
#include "virtual_camera/DevicePixelFormats.h"

#include <genicam_gen/pixel_format_entry.h>
#include <img/fourcc.h>
#include <img/img_descriptor.h>
#include <img/pfnc_fourcc_table.h>
#include <img/pixel_format_info.h>
#include <img_pipe/transform_pipe.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace GenTL;

namespace {

constexpr int width = 640;
constexpr int height = 48;
constexpr size_t largest_pixel_bytes = 8;

// Every channel varies along both axes, so a conversion that mixes up channels, rows or columns shows.
cv::Mat varied_image()
{
    cv::Mat image(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.at<cv::Vec3b>(y, x) = {static_cast<uint8_t>(x * 3 + y), static_cast<uint8_t>(x * 7 + y * 5),
                                         static_cast<uint8_t>(255 - x - 2 * y)};
    return image;
}

// Frames of a known image with the generator transform on (the default), in the format a test sets.
class ConvertedFrames : public GrabbedFrames {
protected:
    void SetUp() override
    {
        GrabbedFrames::SetUp();
        if (HasFatalFailure())
            return;
        // Each test runs in a process of its own, possibly beside the others: a file of its own.
        image_path =
            std::filesystem::path(testing::TempDir()) / ("pipeline_frames_" + std::to_string(::getpid()) + ".png");
        ASSERT_TRUE(cv::imwrite(image_path.string(), varied_image()));
        auto& camera = features();
        ASSERT_EQ(camera.set("GeneratorSourcePath", image_path.string()), std::nullopt);
        ASSERT_EQ(camera.set("Width", std::to_string(width)), std::nullopt);
        ASSERT_EQ(camera.set("Height", std::to_string(height)), std::nullopt);
        ASSERT_EQ(camera.get("GeneratorTransformEnable"), "true");
        queue_buffers(3, width * height * largest_pixel_bytes);
    }

    void TearDown() override
    {
        GrabbedFrames::TearDown();
        std::error_code ignored;
        std::filesystem::remove(image_path, ignored);
    }

    // The camera's frame in the format must be the pipeline's conversion of its BGR8 frame.
    void expect_converted(uint32_t pfnc)
    {
        const std::string name = genicam_gen::pfnc_name(pfnc);
        const uint32_t fourcc = img::pfnc_to_fourcc(pfnc);
        const img::img_type type{fourcc, width, height};
        auto bgr = grab("BGR8");
        const auto frame = grab(name);
        ASSERT_EQ(bgr.size(), static_cast<size_t>(width * height * 3));
        ASSERT_EQ(frame.size(), static_cast<size_t>(type.size)) << name;

        std::vector<uint8_t> expected(frame.size(), 0);
        auto state = img_pipe::create_transform_state({1, nullptr, false});
        const img::img_type bgr_type{img::make_fourcc("BGR3"), width, height};
        ASSERT_TRUE(img_pipe::transform_pipe(*state, img::allocate_image(type, expected.data()),
                                             img::allocate_image(bgr_type, bgr.data()), {0, 0}))
            << name;
        EXPECT_TRUE(frame == expected) << name << " differs from the pipeline's conversion of the BGR8 frame";
        EXPECT_TRUE(std::ranges::any_of(frame, [](uint8_t b) { return b != 0; })) << name << " is empty";
    }

    std::filesystem::path image_path;
};

TEST_F(ConvertedFrames, ColourAndMonoFramesAreConversionsOfTheBgr8Frame)
{
    for (const uint32_t pfnc : {0x02200017u /* BGRa8 */, 0x02400051u /* BGRa16 */, 0x01080001u /* Mono8 */})
        expect_converted(pfnc);
}

TEST_F(ConvertedFrames, EveryOfferedFormatIsAConversionOfTheBgr8Frame)
{
    for (const uint32_t pfnc : VirtualCamera::device_pixel_formats) {
        const auto fourcc = img::pfnc_to_fourcc(pfnc);
        // Polarized formats are drawn directly, not converted.
        if (img::img_descriptor_for_fourcc(fourcc).is_polarization || fourcc == img::make_fourcc("BGR3"))
            continue;
        SCOPED_TRACE(genicam_gen::pfnc_name(pfnc));
        expect_converted(pfnc);
    }
}

// With an effect on, a frame goes through in bands of rows, each converted on its own: here the picture starts on
// an odd row and its last band has an odd number of rows. Every offered format is still the pipeline's conversion of
// the BGR8 frame's rows, never the cleared image a refused conversion leaves.
TEST_F(ConvertedFrames, BandedFramesOfEveryOfferedFormatAreConversionsOfTheBgr8Frame)
{
    struct frame_region
    {
        int32_t width, height, offset_y;
    };
    ASSERT_EQ(features().set("ReverseX", "true"), std::nullopt);
    for (const auto region : {frame_region{16, 16, 1}, frame_region{20, 18, 3}, frame_region{width, height, 3}}) {
        SCOPED_TRACE(std::to_string(region.width) + "x" + std::to_string(region.height) + " from row " +
                     std::to_string(region.offset_y));
        ASSERT_EQ(features().set("Width", std::to_string(region.width)), std::nullopt);
        ASSERT_EQ(features().set("Height", std::to_string(region.height)), std::nullopt);
        ASSERT_EQ(features().set("OffsetY", std::to_string(region.offset_y)), std::nullopt);
        auto bgr = grab("BGR8");
        ASSERT_EQ(bgr.size(), static_cast<size_t>(region.width * region.height * 3));
        const int32_t rows = region.height - region.offset_y;
        const auto bgr_rows = img::make_img_descriptor(img::make_fourcc("BGR3"), region.width, rows,
                                                       region.width * 3 * rows, 0,
                                                       bgr.data() + region.width * 3 * region.offset_y,
                                                       region.width * 3);
        for (const uint32_t pfnc : VirtualCamera::device_pixel_formats) {
            const auto fourcc = img::pfnc_to_fourcc(pfnc);
            if (img::img_descriptor_for_fourcc(fourcc).is_polarization || fourcc == img::make_fourcc("BGR3"))
                continue;
            const std::string name = genicam_gen::pfnc_name(pfnc);
            const auto frame = grab(name);
            // Rows may be padded beyond their line; the padding stays 0.
            const auto pitch = static_cast<int32_t>(frame.size() / static_cast<size_t>(region.height));
            ASSERT_EQ(frame.size(), static_cast<size_t>(pitch * region.height)) << name;
            ASSERT_GE(pitch, img::line_bytes(fourcc, region.width)) << name;
            // The rows above the picture are the format's black: a black BGR8 frame's conversion.
            std::vector<uint8_t> expected(frame.size(), 0);
            std::vector<uint8_t> black_bgr(bgr.size(), 0);
            auto state = img_pipe::create_transform_state({1, nullptr, false});
            ASSERT_TRUE(img_pipe::transform_pipe(
                *state,
                img::make_img_descriptor(fourcc, region.width, region.height, pitch * region.height, 0,
                                         expected.data(), pitch),
                img::make_img_descriptor(img::make_fourcc("BGR3"), region.width, region.height,
                                         static_cast<int32_t>(black_bgr.size()), 0,
                                         black_bgr.data(), region.width * 3),
                {0, 0}))
                << name;
            const auto picture = img::make_img_descriptor(fourcc, region.width, rows, pitch * rows, 0,
                                                          expected.data() + pitch * region.offset_y, pitch);
            ASSERT_TRUE(img_pipe::transform_pipe(*state, picture, bgr_rows, {0, 0})) << name;
            EXPECT_TRUE(frame == expected) << name << " differs from the pipeline's conversion of the BGR8 rows";
        }
    }
}

// An image file is decoded to BGR8, and no transform makes a polarized or ADI layout from colour: frames of those
// formats are the cleared image, between frames that filled the buffers with colour.
TEST_F(ConvertedFrames, PolarizedFramesOfAnImageFileAreCleared)
{
    for (const uint32_t pfnc : VirtualCamera::device_pixel_formats) {
        if (!img::img_descriptor_for_fourcc(img::pfnc_to_fourcc(pfnc)).is_polarization)
            continue;
        const std::string name = genicam_gen::pfnc_name(pfnc);
        ASSERT_FALSE(grab("BGRa16").empty());
        const auto frame = grab(name);
        ASSERT_FALSE(frame.empty()) << name;
        EXPECT_TRUE(std::ranges::all_of(frame, [](uint8_t b) { return b == 0; })) << name;
    }
}

} // namespace
