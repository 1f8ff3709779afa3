/*
 * Draws the frame information into one guarded image and the expected text with draw_text into a
 * second, then compares the whole buffers. The guard bytes take part in the comparison, so a write
 * outside the rows fails as well. Text size and position follow from the image width through the
 * scale.
 */
#include "overlay_test_image.h"
#include "virtual_camera/overlay/frame_overlay.h"

#include <img/fourcc_names.h>
#include <img/overlay/draw_text.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace img_overlay;

TEST(FrameOverlay, ScaleGrowsPer1024Pixels)
{
    // The scale is width / 1024 + 1 in whole numbers: 1023 gives 1, 1024 gives 2 and 2048 gives 3.
    const std::pair<int32_t, int32_t> cases[] = {{1, 1}, {640, 1}, {1023, 1}, {1024, 2}, {2047, 2}, {2048, 3}};
    for (const auto& [width, scale] : cases)
        EXPECT_EQ(frame_overlay_scale(width), scale) << width;
}

struct placement_case
{
    int32_t width;
    // Equals 10 + 30 x scale: 40 at scale 1, 70 at scale 2.
    int32_t first_line_y;
    int32_t scale;
};

TEST(FrameOverlay, TwoLinesRedOnWhiteWhereTheWidthPlacesThem)
{
    // The frame number is right-aligned in 5 characters and the time in 12. It says true because
    // the call below leaves the last argument out.
    const std::string frame_line = "frm: [    7] cam-time=   123456789 complete?=true";
    for (const placement_case& c : {placement_case{640, 40, 1}, placement_case{1024, 70, 2}})
    {
        guarded_image frame(fourcc_of("BGR3"), c.width, 120);
        draw_frame_information(frame.image, 7, 123456789);

        guarded_image expected(fourcc_of("BGR3"), c.width, 120);
        const std::string type_line = "tx: " + img::img_type_to_string(img::img_type_of(expected.image));
        draw_text(expected.image, {10, c.first_line_y}, c.scale, frame_line, red_on_white);
        draw_text(expected.image, {10, c.first_line_y + 10 * c.scale}, c.scale, type_line, red_on_white);
        EXPECT_EQ(frame.bytes, expected.bytes) << c.width;

        // The top-left border pixel of the first line is white, the pixel before it untouched.
        EXPECT_EQ(frame.at(3 * 10, c.first_line_y), 255);
        EXPECT_EQ(frame.at(3 * 9, c.first_line_y), guarded_image::fill);
        EXPECT_EQ(frame.at(3 * 10, c.first_line_y - 1), guarded_image::fill);
    }
}

TEST(FrameOverlay, WidestNumbersAndAnIncompleteFrame)
{
    guarded_image frame(fourcc_of("Y800"), 2000, 60);
    draw_frame_information(frame.image, UINT64_MAX, UINT64_MAX, false);
    guarded_image expected(fourcc_of("Y800"), 2000, 60);
    draw_text(expected.image, {10, 70}, 2, "frm: [18446744073709551615] cam-time=18446744073709551615 complete?=false",
              red_on_white);
    EXPECT_EQ(frame.bytes, expected.bytes);
}

} // namespace
