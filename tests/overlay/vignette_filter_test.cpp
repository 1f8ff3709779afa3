/*
 * Builds gain planes from vignetting parameters or by hand, runs apply_ffc on small images and
 * checks the bytes. apply_ffc changes the image in place, so tests that need the input keep a copy
 * or compute the result first. reference_correction states the rule for one channel value in plain
 * arithmetic, and both the row kernels and the filter have to agree with it. The kernels take
 * doubled gains; a row with a gain that cannot be doubled goes through the rule instead.
 */
#include "virtual_camera/vignette/apply_ffc.h"
#include "virtual_camera/vignette/ffc_context.h"
#include "virtual_camera/vignette/ffc_rows.h"
#include "virtual_camera/vignette/vignette_gain_map.h"

#include <img/fourcc.h>
#include <img/img_descriptor.h>
#include <img/portable_math.h>

#include "RowLevels.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace {

using namespace img_filter::filter::ffc;

// The pitch counts bytes, so the row offset is added to the byte pointer before the cast; x then
// counts floats. Nothing checks the range, so x and y must lie inside the plane.
float gain_at(const ffc_context& context, int32_t x, int32_t y)
{
    const auto& g = context.gain();
    return reinterpret_cast<const float*>(g.planes[0].data + y * g.planes[0].pitch)[x];
}

// The descriptor points into bytes, so the two must live together; a copy of the struct would
// still point into the first one's buffer.
struct test_image
{
    std::vector<uint8_t> bytes;
    img::img_descriptor image;

    test_image(const char (&fourcc)[5], int32_t width, int32_t height, std::vector<uint8_t> pixels)
        : bytes(std::move(pixels))
    {
        const img::img_type type{img::make_fourcc(fourcc), width, height};
        // Short input is padded with zeros and long input is cut. This has to come before
        // allocate_image because resize may move the buffer.
        bytes.resize(static_cast<std::size_t>(type.size));
        image = img::allocate_image(type, bytes.data());
    }
};

std::vector<uint8_t> counting_bytes(std::size_t count)
{
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    return bytes;
}

TEST(VignetteGainMap, AmountZeroGivesGainOneEverywhere)
{
    // The first value, the amount, is 0 in two sets and is limited from -3 to 0 in the last, so
    // the other values have no effect.
    const vignette_parameters parameter_sets[] = {
        {0.0f, 1.0f, 0.0f, 0.9f}, {0.0f, 0.1f, 0.5f, 0.2f}, {-3.0f, 1.95f, 0.9f, 0.9f}};
    for (const auto& parameters : parameter_sets)
    {
        const auto context = make_vignette_ffc_context(parameters, 7, 5);
        ASSERT_EQ(context->gain().fourcc, img::make_fourcc("RAWf"));
        EXPECT_FALSE(context->has_dark());
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 7; ++x)
                EXPECT_EQ(gain_at(*context, x, y), 1.0f);

        test_image frame("BGR3", 7, 5, counting_bytes(7 * 5 * 3));
        apply_ffc(context, frame.image);
        EXPECT_EQ(frame.bytes, counting_bytes(7 * 5 * 3));
    }
}

TEST(VignetteGainMap, HalfAmountDoublesTheCornersAndKeepsTheCentre)
{
    // The corners lie at r = 1, past the outer offset 0.9, so t stops at 1 and the gain is 1 / (1
    // - 0.5 x 1) = 2. At an edge middle t is about 0.786 and the gain about 1.647.
    const auto context = make_vignette_ffc_context({0.5f, 1.0f, 0.0f, 0.9f}, 3, 3);
    EXPECT_FLOAT_EQ(gain_at(*context, 1, 1), 1.0f);
    for (const auto& [x, y] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}})
        EXPECT_FLOAT_EQ(gain_at(*context, x, y), 2.0f);
    // Edge middles: r = 1 / sqrt(2), t = r / 0.9.
    const float t = static_cast<float>(1.0 / std::sqrt(2.0) / 0.9);
    EXPECT_NEAR(gain_at(*context, 1, 0), 1.0f / (1.0f - 0.5f * t), 1e-5f);

    test_image frame("Y800", 3, 3, {100, 100, 200, 100, 100, 100, 200, 100, 100});
    apply_ffc(context, frame.image);
    // In the corners 100 x 2 = 200, while 200 x 2 = 400 saturates at 255; the centre has gain 1
    // and keeps its 100.
    EXPECT_EQ(frame.bytes[0], 200);
    EXPECT_EQ(frame.bytes[2], 255);
    EXPECT_EQ(frame.bytes[4], 100);
    EXPECT_EQ(frame.bytes[6], 255);
    EXPECT_EQ(frame.bytes[8], 200);
}

TEST(VignetteGainMap, SinglePixelKeepsGainOne)
{
    // The only pixel is centre and corner at once, so there is no distance to scale r by, yet the
    // gain must come out as exactly 1.
    const auto context = make_vignette_ffc_context({1.0f, 1.95f, 0.0f, 0.0f}, 1, 1);
    EXPECT_EQ(gain_at(*context, 0, 0), 1.0f);
}

TEST(VignetteGainMap, InnerBeyondOuterMakesAStep)
{
    // 201 x 1: r runs from 1 at the ends to 0 in the middle column in steps of 0.01.
    const auto context = make_vignette_ffc_context({0.5f, 1.0f, 0.5f, 0.2f}, 201, 1);
    // Columns 51 and 49 stand on either side of the inner offset 0.5, where the gain jumps from 1
    // to 2 without a ramp. Column 50, exactly on the step, is not checked.
    EXPECT_EQ(gain_at(*context, 100, 0), 1.0f);
    EXPECT_EQ(gain_at(*context, 51, 0), 1.0f); // r = 0.49
    EXPECT_FLOAT_EQ(gain_at(*context, 49, 0), 2.0f); // r = 0.51
    EXPECT_FLOAT_EQ(gain_at(*context, 0, 0), 2.0f);
}

TEST(VignetteGainMap, ParametersAreClamped)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // Each pair holds the given parameters and what they are limited to: 0.1 to 1.95 for the
    // second value, at least 0 for the inner offset and at most 0.9 for the outer one.
    // Not-a-number falls to the lower end.
    const std::pair<vignette_parameters, vignette_parameters> cases[] = {
        {{0.5f, 1.0f, -1.0f, 5.0f}, {0.5f, 1.0f, 0.0f, 0.9f}},
        {{0.5f, 7.0f, 0.0f, 0.9f}, {0.5f, 1.95f, 0.0f, 0.9f}},
        {{0.5f, 0.0f, 0.0f, 0.9f}, {0.5f, 0.1f, 0.0f, 0.9f}},
        {{-2.0f, 1.0f, 0.3f, 0.6f}, {0.0f, 1.0f, 0.3f, 0.6f}},
        {{nan, nan, nan, nan}, {0.0f, 0.1f, 0.0f, 0.0f}},
    };
    for (const auto& [given, limited] : cases)
    {
        const auto actual = make_vignette_ffc_context(given, 9, 7);
        const auto expected = make_vignette_ffc_context(limited, 9, 7);
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t x = 0; x < 9; ++x)
                EXPECT_EQ(gain_at(*actual, x, y), gain_at(*expected, x, y)) << x << "," << y;
    }
}

TEST(VignetteGainMap, NothingIsWrittenWithoutRows)
{
    std::vector<float> storage(4, -7.0f);
    // The pointer is valid and the width is 4, so only the lack of rows keeps the -7 markers from
    // being overwritten.
    auto gain = img::make_img_descriptor(img::make_fourcc("RAWf"), 4, 0, 0, 0,
                                         reinterpret_cast<uint8_t*>(storage.data()), 16);
    vignetting_gain_map({0.5f, 1.0f, 0.0f, 0.9f}, gain);
    EXPECT_EQ(storage, std::vector<float>(4, -7.0f));
}

struct layout_case
{
    const char* fourcc;
    int bytes_per_pixel;
    int corrected_channels; // 0: the format is left alone
};

TEST(ApplyFfc, CorrectsOnlyTheColourBytesOfItsFormats)
{
    const layout_case cases[] = {{"Y800", 1, 1}, {"BGR3", 3, 3}, {"BGR4", 4, 3}, {"YUY2", 2, 0}, {"Y16 ", 2, 0}};
    const auto context = make_vignette_ffc_context({0.5f, 1.0f, 0.0f, 0.9f}, 3, 3);
    for (const auto& c : cases)
    {
        const auto fourcc = img::make_fourcc(c.fourcc[0], c.fourcc[1], c.fourcc[2], c.fourcc[3]);
        const img::img_type type{fourcc, 4, 3}; // wider than the plane: use 3 columns of a 4-pixel pitch
        std::vector<uint8_t> bytes(static_cast<std::size_t>(type.size), 100);
        auto image = img::make_img_descriptor(fourcc, 3, 3, type.size, 0, bytes.data(), 4 * c.bytes_per_pixel);
        apply_ffc(context, image);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x)
                for (int b = 0; b < c.bytes_per_pixel; ++b)
                {
                    // Column 3 lies in the buffer but outside the image, so it must keep its 100.
                    // The conditional below evaluates only the chosen side, which also keeps
                    // gain_at inside the 3-wide plane. Gains reach at most 2, so the expected
                    // value needs no clamp.
                    const bool corrected = x < 3 && b < c.corrected_channels;
                    const auto expected = corrected ? img::math::llround(100.0f * gain_at(*context, x, y)) : 100;
                    const auto value = bytes[static_cast<std::size_t>((y * 4 + x) * c.bytes_per_pixel + b)];
                    EXPECT_EQ(value, expected) << c.fourcc << " " << x << "," << y << "," << b;
                }
    }
}

TEST(ApplyFfc, SubtractsTheDarkLevelFirst)
{
    auto gain = make_float_plane(2, 1);
    auto dark = make_float_plane(2, 1);
    reinterpret_cast<float*>(gain.image.planes[0].data)[0] = 2.0f;
    reinterpret_cast<float*>(gain.image.planes[0].data)[1] = 2.0f;
    reinterpret_cast<float*>(dark.image.planes[0].data)[0] = 10.0f;
    reinterpret_cast<float*>(dark.image.planes[0].data)[1] = 10.0f;
    // The context takes over both planes, so gain and dark are not to be used after this.
    const ffc_context context(std::move(gain), std::move(dark));
    ASSERT_TRUE(context.has_dark());

    test_image frame("Y800", 2, 1, {0, 60});
    apply_ffc(&context, frame.image);
    // (0 - 10) x 2 = -20 clamps to 0, and (60 - 10) x 2 = 100.
    EXPECT_EQ(frame.bytes, (std::vector<uint8_t>{0, 100}));
}

TEST(ApplyFfc, InfiniteAndOutOfRangeProductsGiveZeroLargeOnesSaturate)
{
    auto gain = make_float_plane(5, 1);
    auto* g = reinterpret_cast<float*>(gain.image.planes[0].data);
    g[0] = std::numeric_limits<float>::infinity(); // 0 x inf is not a number
    g[1] = std::numeric_limits<float>::infinity();
    g[2] = 1.0e20f;  // beyond the 32-bit range
    g[3] = 1.0e6f;   // large, but an integer: saturates
    g[4] = 2.0e9f;   // 2 x 2e9 is beyond the range, 1 x 2e9 is not
    const ffc_context context(std::move(gain), float_plane{});

    test_image frame("Y800", 5, 1, {0, 1, 1, 1, 2});
    apply_ffc(&context, frame.image);
    // A product that fits no 32-bit integer turns black, not white: 2 x 2.0e9 gives 0, but 1 x
    // 1.0e6 is still a valid integer and clamps to 255.
    EXPECT_EQ(frame.bytes, (std::vector<uint8_t>{0, 0, 0, 255, 0}));
}

TEST(ApplyFfc, FullAmountBlackensTheCorners)
{
    // Amount 1 and the corners beyond the outer offset: infinite gain, so the corners turn black.
    const auto context = make_vignette_ffc_context({1.0f, 1.0f, 0.0f, 0.5f}, 3, 3);
    test_image frame("BGR3", 3, 3, std::vector<uint8_t>(27, 100));
    apply_ffc(context, frame.image);
    for (const auto& [x, y] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}})
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(frame.bytes[static_cast<std::size_t>((y * 3 + x) * 3 + c)], 0) << x << "," << y;
    EXPECT_EQ(frame.bytes[(1 * 3 + 1) * 3], 100);
}

TEST(ApplyFfc, LeavesTheImageWhenThePlaneIsTooSmallOrMissing)
{
    const auto context = make_vignette_ffc_context({0.5f, 1.0f, 0.0f, 0.9f}, 3, 3);
    // One column wider than the plane, so column 3 would have no gain; the whole image stays as it
    // was.
    test_image wide("Y800", 4, 3, std::vector<uint8_t>(12, 100));
    apply_ffc(context, wide.image);
    EXPECT_EQ(wide.bytes, std::vector<uint8_t>(12, 100));

    test_image frame("Y800", 3, 3, std::vector<uint8_t>(9, 100));
    apply_ffc(nullptr, frame.image);
    EXPECT_EQ(frame.bytes, std::vector<uint8_t>(9, 100));
}

} // namespace

namespace {

// The conversion of one corrected channel value, as the filter defines it: the nearest 32-bit integer with halves
// away from zero, 0 when there is none, then clamped.
uint8_t reference_correction(uint8_t value, float gain)
{
    const float product = static_cast<float>(value) * gain;
    // -2147483648 itself still fits into 32 bits, hence < on that side and >= on the other. The
    // test must run before llround, which has no specified result for values it cannot represent.
    if (!std::isfinite(product) || product >= 2147483648.0f || product < -2147483648.0f)
        return 0;
    // Clamping happens in 64 bits before the cast; otherwise 400 would wrap to 144 instead of
    // giving 255.
    return static_cast<uint8_t>(std::clamp<int64_t>(img::math::llround(product), 0, 255));
}

// Gains around the rounding edges, the saturation, the folded ranges and the range limits, and a spread of
// ordinary ones.
std::vector<float> probe_gains()
{
    // From 256 on, even the value 1 passes 255, so every byte but 0 saturates as long as the
    // product stays in range.
    constexpr float saturating = 256.0f;
    constexpr float range_edge = 2147483648.0f / 255.0f; // 255 x gain reaches 2^31 from here on
    std::vector<float> gains = {0.0f,     -0.0f,    -1.0f,    1.0e-40f, 1.0f,     1.5f,     0.5f,   2.0f,
                                255.0f,   255.5f,   saturating, 1.0e6f, 8.4e6f,   8.5e6f,   2.0e9f, 3.0e9f,
                                1.0e20f,  range_edge,
                                std::nextafter(saturating, 0.0f), std::nextafter(saturating, 512.0f),
                                std::nextafter(range_edge, 0.0f), std::nextafter(range_edge, 1.0e7f),
                                std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN(),
                                std::nextafter(1.5f, 0.0f), std::nextafter(0.5f, 0.0f), std::nextafter(1.0f, 2.0f)};
    for (int i = 0; i < 400; ++i)
        gains.push_back(1.0f + static_cast<float>(i) * 0.0137f); // the vignetting range from 1 upwards
    return gains;
}

float_plane plane_of(const std::vector<float>& row)
{
    auto plane = make_float_plane(static_cast<int32_t>(row.size()), 1);
    std::copy(row.begin(), row.end(), float_row(plane.image, 0));
    return plane;
}

TEST(CorrectionRows, MatchTheConversionRuleForEveryByteValue)
{
    for (const float gain : probe_gains())
    {
        // 257 pixels: every value, and a width that leaves a tail after the groups of four and after the parts
        // an in-place correction copies aside.
        constexpr int32_t width = 257;
        std::vector<uint8_t> mono(width);
        std::vector<uint8_t> bgr(3 * width);
        for (int32_t x = 0; x < width; ++x)
        {
            mono[static_cast<std::size_t>(x)] = static_cast<uint8_t>(x);
            // The offset of 85 gives the three channels of a pixel different values, 0, 85 and 170
            // in the first, so that mixed-up channels show.
            for (int c = 0; c < 3; ++c)
                bgr[static_cast<std::size_t>(3 * x + c)] = static_cast<uint8_t>(x + 85 * c);
        }
        std::vector<uint8_t> expected_bgr(bgr.size());
        // Computed now because the filter below overwrites bgr.
        std::ranges::transform(bgr, expected_bgr.begin(), [gain](uint8_t v) { return reference_correction(v, gain); });

        // The kernels, with the doubled gain wherever it keeps the results.
        if (doubles_exactly(gain))
        {
            // The kernels expect gains that are already doubled, while the reference takes the
            // plain gain. Infinity and not-a-number pass doubles_exactly too, so the kernels
            // themselves must turn them into 0.
            const std::vector<float> doubled(width, doubled_gain(gain));
            std::vector<uint8_t> mono_out(mono.size());
            std::vector<uint8_t> bgr_out(bgr.size());
            correct_row_mono(mono.data(), mono_out.data(), doubled.data(), width);
            correct_row_bgr(bgr.data(), bgr_out.data(), doubled.data(), width);
            for (std::size_t i = 0; i < mono.size(); ++i)
                ASSERT_EQ(mono_out[i], reference_correction(mono[i], gain)) << "gain " << gain << " value "
                                                                            << int(mono[i]);
            ASSERT_EQ(bgr_out, expected_bgr) << gain;
        }

        // In place, through the filter, for every gain: the rows it cannot double take the rule.
        const ffc_context context(plane_of(std::vector<float>(width, gain)), float_plane{});
        const auto image = img::make_img_descriptor(img::make_fourcc("BGR3"), width, 1, 3 * width, 0, bgr.data(),
                                                    3 * width);
        apply_ffc(&context, image);
        ASSERT_EQ(bgr, expected_bgr) << gain;
    }
}

// The correction rows are rows of several x86 levels: each gives the same bytes at each level, for every width up
// to a few vector steps and a long row, with the probe gains that keep their results.
TEST(CorrectionRows, EveryRowLevelGivesTheBaselineBytes)
{
    std::vector<float> doubled;
    for (const float gain : probe_gains())
        if (doubles_exactly(gain))
            doubled.push_back(doubled_gain(gain));
    // Joins the output of all widths into one vector. The input depends only on doubled and on
    // indices, so runs at different levels can be compared byte by byte.
    const auto correct = [&doubled] {
        std::vector<uint8_t> bytes;
        // Widths run from 0 to 80 one by one, then 589 and 1098, which leaves many different tails
        // after the vector steps.
        for (int32_t width = 0; width <= 1100; width += width < 80 ? 1 : 509) {
            std::vector<float> gains(static_cast<std::size_t>(width));
            std::vector<uint8_t> in(3 * gains.size());
            // The step of 7 and the shift by width mix ordinary and extreme gains in a row and
            // move them at each new width.
            for (std::size_t i = 0; i < gains.size(); ++i)
                gains[i] = doubled[(i * 7 + static_cast<std::size_t>(width)) % doubled.size()];
            for (std::size_t i = 0; i < in.size(); ++i)
                in[i] = static_cast<uint8_t>(i * 131 + i / 7);
            std::vector<uint8_t> mono(gains.size()), bgr(in.size());
            correct_row_mono(in.data(), mono.data(), gains.data(), width);
            correct_row_bgr(in.data(), bgr.data(), gains.data(), width);
            bytes.insert(bytes.end(), mono.begin(), mono.end());
            bytes.insert(bytes.end(), bgr.begin(), bgr.end());
        }
        return bytes;
    };
    EXPECT_THAT(row_levels_unlike_baseline(correct), testing::IsEmpty());
}

TEST(CorrectionRows, OnlyGainsThatLeaveTheIntegerRangeNeedTheRule)
{
    // 255 x 8.4e6 stays below 2^31, 255 x 8.5e6 does not.
    EXPECT_TRUE(doubles_exactly(8.4e6f));
    EXPECT_FALSE(doubles_exactly(8.5e6f));
    EXPECT_FALSE(doubles_exactly(1.0e20f));
    // Some of these leave the range and still pass: the rule gives 0 for infinite and not-a-number
    // products, and a negative product ends at 0 whether it is clamped or out of range.
    for (const float gain : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                             -1.0e20f, 0.0f, 1.0f, 256.0f})
        EXPECT_TRUE(doubles_exactly(gain)) << gain;

    // One such gain in a row sends that row, and only that one, to the rule.
    auto plane = make_float_plane(3, 2);
    std::fill_n(float_row(plane.image, 0), 3, 1.25f);
    std::fill_n(float_row(plane.image, 1), 3, 1.25f);
    // 255 x 1.0e9 leaves the integer range. Placed in the last pixel, it shows that the whole row
    // is examined.
    float_row(plane.image, 1)[2] = 1.0e9f;
    const ffc_context context(std::move(plane), float_plane{});
    EXPECT_FALSE(context.row_needs_rule(0));
    EXPECT_TRUE(context.row_needs_rule(1));
}

TEST(CorrectionRows, UseEachPixelsOwnGain)
{
    // A vignetting plane of an odd width: every pixel of every row against the rule.
    const auto context = make_vignette_ffc_context({0.9f, 1.3f, 0.1f, 0.8f}, 37, 9);
    test_image frame("BGR3", 37, 9, counting_bytes(37 * 9 * 3));
    // The filter writes in place, so the reference needs this copy of the input.
    const auto original = frame.bytes;
    apply_ffc(context, frame.image);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 37; ++x)
            for (int c = 0; c < 3; ++c)
            {
                const auto at = static_cast<std::size_t>((y * 37 + x) * 3 + c);
                // Amount 0.9 lifts the gain to about 10 in the corners, so bytes from 26 up
                // saturate there.
                ASSERT_EQ(frame.bytes[at], reference_correction(original[at], gain_at(*context, x, y)))
                    << x << "," << y << "," << c;
            }
}

} // namespace
