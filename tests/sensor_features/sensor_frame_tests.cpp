/*
 * Streams frames of a known picture and checks, pixel by pixel, what the sensor features do to
 * them. The fixture saves the pattern as an image file, makes it the device's picture source,
 * fixes size and format and turns the automatic modes off, so that a change in the frame comes
 * from the settings a test makes. A test grabs a neutral frame, changes its settings, grabs a
 * second frame from a new run and compares the two. That works because grab stops the run and
 * empties the event queue before it returns.
 */
#include "RemoteDeviceFixture.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace GenTL;

namespace {

// The overlay test depends on this size: its boxes reach down to row 60, and their scale is 1 at a
// width of 640.
constexpr int width = 640;
constexpr int height = 64;
constexpr int channels = 3;

// Every row alike: blue 100, green 128, red 10 + x mod 64, so that each effect has a telling value and a
// left-right order.
int red_at(int x)
{
    // The values run from 10 to 73, so doubling red stays below 255 while the same gain takes
    // green to saturation.
    return 10 + x % 64;
}

// Channels are stored blue first, the order OpenCV uses for image files and the one the BGR8
// stream delivers, so the frames need no reordering.
cv::Mat known_pattern()
{
    cv::Mat image(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.at<cv::Vec3b>(y, x) = {100, 128, static_cast<uint8_t>(red_at(x))};
    return image;
}

struct frame {
    std::vector<uint8_t> bytes;

    // Rows follow each other without padding. Pixel (69, 3) has its red byte at (3 * 640 + 69) * 3
    // + 2 = 5969. The checked access throws on an empty or short frame where plain indexing would
    // read past its end.
    uint8_t at(int x, int y, int c) const { return bytes.at((static_cast<std::size_t>(y) * width + x) * channels + c); }
    bool column_is_black(int x) const
    {
        for (int y = 0; y < height; ++y)
            for (int c = 0; c < channels; ++c)
                if (at(x, y, c) != 0)
                    return false;
        return true;
    }
    // Compares a column here with a possibly different column of the other frame, which lets
    // shifts, mirroring and decimation be written as a mapping of columns.
    bool columns_equal(int x, const frame& other, int other_x) const
    {
        for (int y = 0; y < height; ++y)
            for (int c = 0; c < channels; ++c)
                if (at(x, y, c) != other.at(other_x, y, c))
                    return false;
        return true;
    }
};

// Frames of the known image on a BGR8 stream with the transform on.
class SensorFrames : public RemoteDevice {
protected:
    void SetUp() override
    {
        RemoteDevice::SetUp();
        if (HasFatalFailure())
            return;
        // Each test runs in a process of its own, possibly beside the others: a file of its own.
        image_path = std::filesystem::path(testing::TempDir()) /
                     ("sensor_pattern_" + std::to_string(::getpid()) + ".png");
        // PNG is lossless, which the exact pixel comparisons need.
        ASSERT_TRUE(cv::imwrite(image_path.string(), known_pattern()));
        auto& camera = features();
        ASSERT_EQ(camera.set("GeneratorSourcePath", image_path.string()), std::nullopt);
        ASSERT_EQ(camera.set("Width", std::to_string(width)), std::nullopt);
        ASSERT_EQ(camera.set("Height", std::to_string(height)), std::nullopt);
        ASSERT_EQ(camera.set("PixelFormat", "BGR8"), std::nullopt);
        // The transform is expected to be on already; this checks the starting state and does not
        // set it.
        ASSERT_EQ(camera.get("GeneratorTransformEnable"), "true");
        // The features lock gain and exposure time while their automatic modes run, so the gain
        // case could not set its value otherwise.
        for (const char* mode : {"GainAuto", "ExposureAuto"})
            ASSERT_EQ(camera.set(mode, "Off"), std::nullopt);
        // Each of the three buffers holds exactly one frame, 640 * 64 * 3 = 122880 bytes.
        queue_buffers(3, width * height * channels);
    }

    void TearDown() override
    {
        RemoteDevice::TearDown();
        std::error_code ignored;
        // The overload with an error code does not throw, so a set-up that stopped before the file
        // was written still tears down quietly.
        std::filesystem::remove(image_path, ignored);
    }

    // The first frame of a run of its own, so that it shows the settings made before; the run's other buffers
    // go back to the input queue.
    frame grab()
    {
        EXPECT_EQ(features().execute("AcquisitionStart"), std::nullopt);
        EVENT_NEW_BUFFER_DATA data{};
        size_t size = sizeof data;
        // The outcome is kept and not asserted at once, so that the acquisition is stopped even
        // when no frame came within five seconds.
        const bool delivered = gentl.EventGetData(new_buffer, &data, &size, 5000) == GC_ERR_SUCCESS;
        EXPECT_EQ(features().execute("AcquisitionStop"), std::nullopt);
        frame result;
        if (delivered) {
            const auto* base = info<const uint8_t*>(data.BufferHandle, BUFFER_INFO_BASE);
            const auto filled = info<size_t>(data.BufferHandle, BUFFER_INFO_SIZE_FILLED);
            EXPECT_EQ(filled, static_cast<size_t>(width * height * channels));
            // The bytes are copied out because the buffer goes back to the input queue below and
            // the next run may overwrite it.
            result.bytes.assign(base, base + filled);
        } else {
            ADD_FAILURE() << "no frame";
        }
        // Further frames of this run may already be waiting. Left in the queue, one of them would
        // be taken by the next grab and show the old settings.
        EXPECT_EQ(gentl.EventFlush(new_buffer), GC_ERR_SUCCESS);
        EXPECT_EQ(gentl.DSFlushQueue(stream, ACQ_QUEUE_ALL_TO_INPUT), GC_ERR_SUCCESS);
        // After a timeout the frame is empty, which a caller notices by its size or by the
        // throwing pixel access.
        return result;
    }

    std::filesystem::path image_path;
};

constexpr int blue = 0;
constexpr int green = 1;
constexpr int red = 2;

struct effect_case {
    const char* name;
    // Applied in the listed order, as text. The vignette cases enable the effect last, once its
    // parameters are in place.
    std::vector<std::pair<std::string, std::string>> settings;
    // Checks the frame against the frame taken with every effect neutral.
    std::function<void(const frame& neutral, const frame& shown)> check;
};

class SensorEffect : public SensorFrames, public testing::WithParamInterface<effect_case> {};

TEST_P(SensorEffect, ChangesTheKnownPixelsAsSet)
{
    const auto& c = GetParam();
    const frame neutral = grab();
    // The neutral frame is checked first, so that a wrong source picture or channel order is not
    // blamed on the effect. Column 69 gives red 10 + 69 mod 64 = 15.
    ASSERT_EQ(neutral.bytes.size(), static_cast<size_t>(width * height * channels));
    ASSERT_EQ(neutral.at(0, 0, blue), 100);
    ASSERT_EQ(neutral.at(0, 0, green), 128);
    ASSERT_EQ(neutral.at(69, 3, red), 15);
    for (const auto& [feature, value] : c.settings)
        ASSERT_EQ(features().set(feature, value), std::nullopt) << feature;
    const frame shown = grab();
    ASSERT_EQ(shown.bytes.size(), neutral.bytes.size());
    c.check(neutral, shown);
}

// The fatal assertion returns at the first wrong pixel, so a broken effect is reported once and
// not for each of the frame's bytes.
void expect_every_pixel(const frame& shown, const std::function<std::array<int, 3>(int x, int y)>& expected)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                ASSERT_EQ(shown.at(x, y, c), expected(x, y)[c]) << "x " << x << " y " << y << " channel " << c;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SensorEffect,
    testing::Values(
        effect_case{"Gain6dB", {{"Gain", "6"}},
                    [](const frame&, const frame& shown) {
                        // Factor 10^(6/20) = 1.9953, truncated after the product and saturated.
                        expect_every_pixel(shown, [](int x, int) {
                            // Blue 100 becomes 199.5 and is cut to 199; green 128 becomes 255.4
                            // and ends at 255. The largest red, 73, becomes 145.
                            return std::array{199, 255, static_cast<int>(red_at(x) * 1.9952623149688795)};
                        });
                    }},
        effect_case{"Gamma2", {{"Gamma", "2"}},
                    [](const frame&, const frame& shown) {
                        EXPECT_EQ(shown.at(0, 0, green), 64); // 255 * (128/255)^2 = 64.25
                        EXPECT_EQ(shown.at(0, 0, blue), 39);  // 255 * (100/255)^2 = 39.2
                    }},
        effect_case{"BlackLevelMinus20", {{"BlackLevel", "-20"}},
                    [](const frame&, const frame& shown) {
                        // The level is added to each channel and stops at zero: red 10 gives 0 and
                        // not a wrapped 246, red 73 gives 53.
                        expect_every_pixel(shown, [](int x, int) { return std::array{80, 108, std::max(red_at(x) - 20, 0)}; });
                    }},
        effect_case{"ReverseX", {{"ReverseX", "true"}},
                    [](const frame& neutral, const frame& shown) {
                        for (int x = 0; x < width; ++x)
                            EXPECT_TRUE(shown.columns_equal(x, neutral, width - 1 - x)) << x;
                    }},
        effect_case{"OffsetXPlus10", {{"OffsetX", "10"}},
                    [](const frame& neutral, const frame& shown) {
                        // A positive offset moves the picture to the right: column 10 shows the
                        // former column 0, and the ten columns it uncovers are black.
                        for (int x = 0; x < 10; ++x)
                            EXPECT_TRUE(shown.column_is_black(x)) << x;
                        for (int x = 10; x < width; ++x)
                            EXPECT_TRUE(shown.columns_equal(x, neutral, x - 10)) << x;
                    }},
        effect_case{"OffsetXMinus10", {{"OffsetX", "-10"}},
                    [](const frame& neutral, const frame& shown) {
                        // A negative offset moves the picture to the left, so the black columns
                        // are 630 to 639.
                        for (int x = 0; x < width - 10; ++x)
                            EXPECT_TRUE(shown.columns_equal(x, neutral, x + 10)) << x;
                        for (int x = width - 10; x < width; ++x)
                            EXPECT_TRUE(shown.column_is_black(x)) << x;
                    }},
        effect_case{"DecimationHorizontal2", {{"DecimationHorizontal", "2"}},
                    [](const frame& neutral, const frame& shown) {
                        // Every second column is kept and packed to the left, so column 319 shows
                        // the former column 638. The frame keeps its width, and the half from
                        // column 320 on is black.
                        for (int x = 0; x < width / 2; ++x)
                            EXPECT_TRUE(shown.columns_equal(x, neutral, 2 * x)) << x;
                        for (int x = width / 2; x < width; ++x)
                            EXPECT_TRUE(shown.column_is_black(x)) << x;
                    }},
        effect_case{"VignetteAmount0", {{"VignetteParamAmount", "0"}, {"VignetteEnable", "true"}},
                    [](const frame& neutral, const frame& shown) { EXPECT_EQ(shown.bytes, neutral.bytes); }},
        effect_case{"VignetteAmountHalf",
                    {{"VignetteParamAmount", "0.5"},
                     {"VignetteParamPower", "1"},
                     {"VignetteParamInnerOffset", "0"},
                     {"VignetteParamOuterOffset", "0.9"},
                     {"VignetteEnable", "true"}},
                    [](const frame& neutral, const frame& shown) {
                        // The corners lie beyond the outer offset: gain 1 / (1 - 0.5) = 2.
                        for (const auto [x, y] : {std::pair{0, 0}, std::pair{width - 1, 0}, std::pair{0, height - 1},
                                                  std::pair{width - 1, height - 1}}) {
                            // Blue doubles to 200, while green would reach 256 and saturates at
                            // 255. Red is 10 at the left corners and 73 at the right ones, so 20
                            // and 146 are expected there.
                            EXPECT_EQ(shown.at(x, y, blue), 200);
                            EXPECT_EQ(shown.at(x, y, green), 255);
                            EXPECT_EQ(shown.at(x, y, red), 2 * neutral.at(x, y, red));
                        }
                        // Near the centre the gain stays close to 1.
                        EXPECT_NEAR(shown.at(width / 2, height / 2, blue), 100, 2);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SensorFrames, OverlayDrawsTwoBoxesAtTheirPlaceOnly)
{
    const frame neutral = grab();
    ASSERT_EQ(features().set("GeneratorShowDeviceOverlay", "true"), std::nullopt);
    const frame shown = grab();
    // Scale 1 on a 640-wide frame: the boxes are 10 rows high from (10, 40) and (10, 50), white-bordered.
    constexpr int box_top = 40;
    constexpr int boxes_bottom = 60;
    for (int y = 0; y < height; ++y) {
        const bool in_boxes = y >= box_top && y < boxes_bottom;
        for (int x = 0; x < width; ++x) {
            // Inside the box rows, pixels from column 10 on are left out, because how far the
            // boxes reach to the right is not fixed by this test.
            if (!in_boxes || x < 10) {
                ASSERT_TRUE(shown.at(x, y, blue) == neutral.at(x, y, blue) &&
                            shown.at(x, y, red) == neutral.at(x, y, red))
                    << "x " << x << " y " << y;
            }
        }
    }
    // These are the left ends of the top and bottom borders of both boxes: rows 40 and 49 for the
    // first, 50 and 59 for the second.
    for (const auto& [x, y] : {std::pair{10, box_top}, std::pair{10, box_top + 9}, std::pair{10, box_top + 10},
                              std::pair{10, boxes_bottom - 1}})
        for (int c = 0; c < channels; ++c)
            EXPECT_EQ(shown.at(x, y, c), 255) << "x " << x << " y " << y;
    // Red text: some pixel inside the first box is pure red.
    bool red_text = false;
    // The search starts one pixel inside the border and stops at the first hit, so the test
    // depends neither on the font nor on the exact place of the text.
    for (int x = 11; x < 100 && !red_text; ++x)
        for (int y = box_top + 1; y < box_top + 9 && !red_text; ++y)
            red_text = shown.at(x, y, red) == 255 && shown.at(x, y, green) == 0 && shown.at(x, y, blue) == 0;
    EXPECT_TRUE(red_text);
}

} // namespace
