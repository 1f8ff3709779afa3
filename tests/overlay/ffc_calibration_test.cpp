/*
 * Small planes with known values are turned into correction gains and compared with numbers worked
 * out by hand. A gain is the mean of the flat plane divided by the pixel's own value, with the
 * dark plane subtracted from both when there is one. The resulting context then corrects an 8-bit
 * image through apply_ffc. Input of an unsuitable format or size, or without pixels, yields null
 * instead of a context.
 */
#include "virtual_camera/vignette/apply_ffc.h"
#include "virtual_camera/vignette/ffc_calibration.h"

#include <img/fourcc.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using namespace img_filter::filter::ffc;

// The list may hold at most four values, row by row, because std::copy does not check the room in
// storage.
float_plane plane_2x2(std::initializer_list<float> values, const char (&fourcc)[5] = "RAWf")
{
    auto plane = make_float_plane(2, 2, img::make_fourcc(fourcc));
    std::copy(values.begin(), values.end(), plane.storage.begin());
    return plane;
}

std::vector<float> gains_of(const ffc_context& context)
{
    return {float_row(context.gain(), 0)[0], float_row(context.gain(), 0)[1], float_row(context.gain(), 1)[0],
            float_row(context.gain(), 1)[1]};
}

TEST(FfcCalibration, MeansInSinglePrecision)
{
    const auto flat = plane_2x2({1.0f, 2.0f, 3.0f, 4.0f});
    const auto dark = plane_2x2({0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_EQ(plane_mean(flat.image), 2.5f);
    EXPECT_EQ(plane_difference_mean(flat.image, dark.image), 2.0f);
    // With nothing to average, or with two planes of different sizes, the mean is 0.
    EXPECT_EQ(plane_mean(float_plane{}.image), 0.0f);
    EXPECT_EQ(plane_difference_mean(flat.image, make_float_plane(3, 2).image), 0.0f);
}

TEST(FfcCalibration, GainFromAFlatFrame)
{
    const auto flat = plane_2x2({1.0f, 2.0f, 5.0f, 0.0f}); // mean 2; a dark pixel is floored at 0.01
    const auto context = make_ffc_context_from_flat(flat.image);
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(context->has_dark());
    EXPECT_EQ(gains_of(*context), (std::vector<float>{2.0f, 1.0f, 2.0f / 5.0f, 2.0f / 0.01f}));
}

TEST(FfcCalibration, GainFromFlatAndDarkKeepsACopyOfTheDark)
{
    auto flat = plane_2x2({11.0f, 12.0f, 14.0f, 15.0f}, "MONf");
    auto dark = plane_2x2({10.0f, 10.0f, 10.0f, 10.0f}, "MONf"); // differences 1, 2, 4, 5: mean 3
    const auto context = make_ffc_context_from_flat_and_dark(flat.image, dark.image);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(context->has_dark());
    EXPECT_EQ(gains_of(*context), (std::vector<float>{3.0f, 1.5f, 0.75f, 0.6f}));
    // Overwriting the source after the context was made shows that the context does not refer to
    // the caller's storage.
    dark.storage.assign(4, 99.0f);
    EXPECT_EQ(float_row(context->dark(), 1)[1], 10.0f);

    std::vector<uint8_t> pixels = {10, 12, 30, 0};
    const auto image = img::make_img_descriptor(img::make_fourcc("Y800"), 2, 2, 4, 0, pixels.data(), 2);
    // The dark level goes first, then the gain: (12 - 10) x 1.5 = 3 and (30 - 10) x 0.75 = 15,
    // while (0 - 10) x 0.6 = -6 clamps to 0.
    apply_ffc(context, image);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{0, 3, 15, 0}));
}

TEST(FfcCalibration, RefusesPlanesItCannotRead)
{
    const auto flat = plane_2x2({1.0f, 1.0f, 1.0f, 1.0f});
    const auto wider = make_float_plane(3, 2);
    std::vector<uint8_t> bytes(16);
    const auto mono8 = img::make_img_descriptor(img::make_fourcc("Y800"), 2, 2, 4, 0, bytes.data(), 2);
    EXPECT_EQ(make_ffc_context_from_flat(mono8), nullptr);
    EXPECT_EQ(make_ffc_context_from_flat(float_plane{}.image), nullptr);
    EXPECT_EQ(make_ffc_context_from_flat_and_dark(flat.image, wider.image), nullptr);
    EXPECT_EQ(make_ffc_context_from_flat_and_dark(flat.image, mono8), nullptr);
}

} // namespace
