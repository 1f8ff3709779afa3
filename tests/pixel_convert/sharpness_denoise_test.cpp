/*
 * Checks the sharpening and denoising filters and the 5 x 5 box mean for 8-bit and 16-bit mono
 * images. Small cases with hand-computed results come first; then slow reference functions, which
 * measure one pixel's window and apply the curve to it, are compared with the row filters over
 * many widths and levels. The references must follow the filters' arithmetic exactly, including
 * truncation and the order of the float operations, because the comparison allows no tolerance.
 * Pixels without a full window inside the image are expected to be copied.
 */
#include "conversion_test_support.h"

#include <pixel_convert/sharpness_denoise.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace pixel_convert_test {
namespace {

using namespace pixel_convert;

// Two input levels followed by the integer curve expected for them: g and o steer the denoise
// blend, a and b the sharpening.
struct curve_case
{
    int32_t denoise, sharpness;
    int32_t g, o, a, b;
};

class SharpnessCurve : public testing::TestWithParam<curve_case>
{};

TEST_P(SharpnessCurve, IntegerParameters)
{
    const auto c = GetParam();
    // The curve functions take denoise first, whereas the row filters take sharpness first; both
    // are plain integers, so a swap compiles silently.
    const auto p = sharpness_curve_params(c.denoise, c.sharpness);
    EXPECT_EQ(p.g, c.g);
    EXPECT_EQ(p.o, c.o);
    EXPECT_EQ(p.a, c.a);
    EXPECT_EQ(p.b, c.b);
}

// The last two cases lie outside the level range and must give zeros, which switch the stage off.
// Sharpness 1 gives b = 41 and a = 125 x 41 = 5125.
INSTANTIATE_TEST_SUITE_P(Levels, SharpnessCurve,
                         testing::Values(curve_case{0, 0, 0, 0, 0, 0}, curve_case{20, 0, 64, -64, 0, 0},
                                         curve_case{20, 1, 64, -64, 5125, 41},
                                         curve_case{25, 14, 96, -112, 928 * 29, 928},
                                         curve_case{-3, 15, 0, 0, 0, 0}, curve_case{0, -1, 0, 0, 0, 0}));

TEST(SharpnessCurveFloat, NoDenoiseAndNoSharpenAtZero)
{
    const auto p = sharpness_curve_params_f(0, 0);
    EXPECT_FLOAT_EQ(p.gf, 0.f);
    EXPECT_FLOAT_EQ(p.of, 0.f);
    EXPECT_FLOAT_EQ(p.af, 0.f);
    const auto s1 = sharpness_curve_params_f(20, 1);
    // The float curve is the integer one without its fixed-point scale: 5125 and 41, each divided
    // by 4096.
    EXPECT_FLOAT_EQ(s1.af, 125.f * 41.f / 4096.f);
    EXPECT_FLOAT_EQ(s1.bf, 41.f / 4096.f);
}

void fill8(test_image& image, uint8_t value)
{
    for (int32_t y = 0; y < image.type().height; ++y)
        std::fill_n(image.row(y), image.line_bytes(), value);
}

TEST(SharpnessDenoise8, IsolatedPixelIsPulledTowardsTheMean)
{
    test_image src("Y800", 7, 7, 3), dst("Y800", 7, 7, 3);
    src.row(3)[3] = 100;
    sharpness_denoise_rows_8(dst.descriptor(), src.descriptor(), 0, 20);
    // The window sum is 100, so the rounded mean is (100 + 12) / 25 = 4. The gradients skip the
    // centre, so e = 0 and k = -64 + 255 = 191. The result is (4 x 191 + 64 x 100) / 255 = 28.
    EXPECT_EQ(dst.row(3)[3], 28);
    EXPECT_TRUE(dst.guard_intact());
}

TEST(SharpnessDenoise8, FlatAreaKeepsItsValueWhenSharpened)
{
    test_image src("Y800", 9, 9, 2), dst("Y800", 9, 9, 2);
    fill8(src, 100);
    // A flat window has e = 0, which gives the sharpened value no weight, so the source value
    // comes back exactly.
    sharpness_denoise_rows_8(dst.descriptor(), src.descriptor(), 1, 0);
    for (int32_t y = 0; y < 9; ++y)
        EXPECT_EQ(line_of(dst, y), line_of(src, y)) << y;
}

TEST(SharpnessDenoise8, BorderRowsAndColumnsKeepTheSource)
{
    test_image src("Y800", 8, 8, 2), dst("Y800", 8, 8, 2);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            src.row(y)[x] = static_cast<uint8_t>((x * 37 + y * 91) % 251);
    sharpness_denoise_rows_8(dst.descriptor(), src.descriptor(), 5, 12);
    for (int32_t y : {0, 1, 6, 7})
        EXPECT_EQ(line_of(dst, y), line_of(src, y)) << y;
    for (int32_t y = 2; y < 6; ++y)
        for (int32_t x : {0, 1, 6, 7})
            EXPECT_EQ(dst.row(y)[x], src.row(y)[x]) << x << "," << y;
    EXPECT_TRUE(dst.guard_intact());
}

// Narrow and short images are copied and nothing past a line is written.
TEST(SharpnessDenoise, SmallImagesAreCopiedWithinTheirLines)
{
    // Each size has a side shorter than 5, so no pixel has a complete 5 x 5 window.
    for (auto [w, h] : {std::pair{1, 1}, {1, 6}, {2, 7}, {4, 9}, {6, 1}, {6, 4}}) {
        test_image src("Y800", w, h, 3), dst("Y800", w, h, 3);
        fill8(src, 77);
        sharpness_denoise_8(dst.descriptor(), src.descriptor(), pixel_convert::adjustment_params{.sharpness = 3, .denoise = 10});
        for (int32_t y = 0; y < h; ++y)
            EXPECT_EQ(line_of(dst, y), line_of(src, y)) << w << "x" << h;
        EXPECT_TRUE(dst.guard_intact()) << w << "x" << h;

        test_image src16("Y16 ", w, h, 3), dst16("Y16 ", w, h, 3);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                src16.set_u16(x, y, 0, 40000);
        sharpness_denoise_16(dst16.descriptor(), src16.descriptor(), pixel_convert::adjustment_params{.sharpness = 3, .denoise = 10});
        for (int32_t y = 0; y < h; ++y)
            EXPECT_EQ(line_of(dst16, y), line_of(src16, y)) << w << "x" << h;
        EXPECT_TRUE(dst16.guard_intact()) << w << "x" << h;
    }
}

TEST(SharpnessDenoise16, IsolatedPixelFollowsTheFloatCurve)
{
    test_image src("Y16 ", 7, 7), dst("Y16 ", 7, 7);
    src.set_u16(3, 3, 0, 25000);
    sharpness_denoise_rows_16(dst.descriptor(), src.descriptor(), 0, 20);
    // e = 0, so K = gf + of = 0.75 and c = 1000 x 0.75 + 0.25 x 25000.
    EXPECT_EQ(dst.u16(3, 3), 7000);
}

// The filters written pixel by pixel from their rules: v the sample, T the sum of its 5 x 5 window and e twice
// the sum of the absolute 3 x 3 gradients, at most the largest sample.
struct window_measures
{
    int v, total, e;
};

// Reads two pixels to every side, so x and y must be at least 2 away from each edge. T only
// selects the accessor, by its size; a 16-bit window sums to at most 25 x 65535 = 1638375, which
// fits an int.
template <typename T>
window_measures measures_at(test_image& src, int32_t x, int32_t y, int limit)
{
    const auto p = [&](int dx, int dy) {
        if constexpr (sizeof(T) == 1)
            return int{src.row(y + dy)[x + dx]};
        else
            return int{src.u16(x + dx, y + dy)};
    };
    window_measures m{p(0, 0), 0, 0};
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            m.total += p(dx, dy);
    // Differences of the right and left columns and of the lower and upper rows. A ramp rising by
    // 10 per column gives gx = 3 x 20 = 60, gy = 0 and so e = 120.
    int gx = 0, gy = 0;
    for (int d = -1; d <= 1; ++d) {
        gx += p(1, d) - p(-1, d);
        gy += p(d, 1) - p(d, -1);
    }
    // The limit keeps e usable as a blend weight: limit - e never turns negative.
    m.e = std::min(2 * (std::abs(gx) + std::abs(gy)), limit);
    return m;
}

int luma_rule_8(const sharpness_curve& c, const window_measures& m)
{
    int out = m.v;
    if (c.g != 0) {
        // Denoising is strongest where e is 0 and fades as the gradient grows, which protects
        // edges. The clamp keeps both weights, k and 255 - k, within 0 to 255.
        const int k = std::clamp(c.o + (c.g * (255 - m.e)) / 64, 0, 255);
        out = (((m.total + 12) / 25) * k + (255 - k) * m.v) / 255;
    }
    if (c.a != 0) {
        // This stage starts from the denoised value but still uses the window sum of the source.
        // With a = 5125, b = 41, a value of 100 and a sum of 2000, (512500 - 82000) >> 12 = 105:
        // brighter than its surroundings, the pixel is raised. The next line weights that by e, so
        // only edges are sharpened.
        const int boosted = std::clamp((c.a * out - c.b * m.total) >> 12, 0, 255);
        out = (boosted * m.e + (255 - m.e) * out) / 255;
    }
    return std::clamp(out, 0, 255);
}

int luma_rule_16(const sharpness_curve_f& c, const window_measures& m)
{
    const float v = static_cast<float>(m.v), e = static_cast<float>(m.e) / 65535.f;
    // The sum stays below 2^24, so the float holds it exactly.
    const float total = static_cast<float>(m.total);
    float out = v;
    if (c.gf != 0.f) {
        const float k = std::clamp((1.f - e) * c.gf + c.of, 0.f, 1.f);
        // Unlike the 8-bit rule, the mean has no rounding term; fractions are kept until the final
        // cast, which truncates. Regrouping these terms could change the last bit and with it the
        // result.
        out = (total / 25.f) * k + (1.f - k) * v;
    }
    if (c.af != 0.f) {
        const float boosted = std::clamp(out * c.af - total * c.bf, 0.f, 65535.f);
        out = boosted * e + (1.f - e) * out;
    }
    return static_cast<int>(std::clamp(out, 0.f, 65535.f));
}

// Every sharpness level (and the ones outside the table) with several denoise levels, on noise and on smooth
// ramps, at widths around the rows' blocks: bit for bit the rules, the two border rows and columns copied.
TEST(SharpnessDenoise, LumaRowsFollowThePixelRules)
{
    // The fixed seed gives the same samples on every run, so a failure can be repeated.
    std::mt19937 random(3);
    for (const char* format : {"Y800", "Y16 "}) {
        const bool deep = std::string_view(format) == "Y16 ";
        for (const int32_t width : {5, 6, 9, 16, 19, 20, 21, 35, 36, 37, 67, 100}) {
            const int32_t height = 7;
            test_image src(format, width, height);
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    const int noise = static_cast<int>(random() % 65536);
                    // Rows 1 and 4 are smooth, the others noise, so windows mix both. The ramp
                    // peaks below 50100 at width 100, so it fits 16 bits, and divided by 256 it
                    // fits a byte.
                    const int smooth = 20000 + 300 * x + 50 * y + noise % 64;
                    const int sample = y % 3 == 1 ? smooth : noise;
                    if (deep)
                        src.set_u16(x, y, 0, static_cast<uint16_t>(sample));
                    else
                        src.row(y)[x] = static_cast<uint8_t>(y % 3 == 1 ? smooth / 256 : noise);
                }
            for (int32_t sharpness = -1; sharpness <= 15; ++sharpness) {
                for (const int32_t denoise : {0, 1, 9, 20, 25}) {
                    // A fresh destination for each combination keeps an earlier result from hiding
                    // a pixel that was not written.
                    test_image dst(format, width, height, 2);
                    (deep ? sharpness_denoise_rows_16 : sharpness_denoise_rows_8)(dst.descriptor(), src.descriptor(),
                                                                                  sharpness, denoise);
                    for (int32_t y = 0; y < height; ++y)
                        for (int32_t x = 0; x < width; ++x) {
                            // With seven rows, rows 2 to 4 are filtered and the others must equal
                            // the source.
                            const bool inside = y >= 2 && y < height - 2 && x >= 2 && x < width - 2;
                            int expected = deep ? src.u16(x, y) : src.row(y)[x];
                            if (inside && deep)
                                expected = luma_rule_16(sharpness_curve_params_f(denoise, sharpness),
                                                        measures_at<uint16_t>(src, x, y, 65535));
                            else if (inside)
                                expected = luma_rule_8(sharpness_curve_params(denoise, sharpness),
                                                       measures_at<uint8_t>(src, x, y, 255));
                            const int got = deep ? dst.u16(x, y) : dst.row(y)[x];
                            ASSERT_EQ(got, expected) << format << " " << width << " S " << sharpness << " D "
                                                     << denoise << " at " << x << "," << y;
                        }
                    EXPECT_TRUE(dst.guard_intact()) << format << " " << width;
                }
            }
        }
    }
}

// The chroma box mean of "YU8p" and "YUGp" and of whole mono images: the truncated mean of the 5 x 5 window.
TEST(BoxFilter, FollowsThePixelRule)
{
    std::mt19937 random(4);
    for (const char* format : {"Y800", "Y16 "}) {
        const bool deep = std::string_view(format) == "Y16 ";
        for (const int32_t width : {5, 9, 20, 21, 37, 100}) {
            test_image src(format, width, 6), dst(format, width, 6, 2);
            for (int32_t y = 0; y < 6; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    if (deep)
                        src.set_u16(x, y, 0, static_cast<uint16_t>(random()));
                    else
                        src.row(y)[x] = static_cast<uint8_t>(random());
                }
            (deep ? box_filter_5x5_16 : box_filter_5x5_8)(dst.descriptor(), src.descriptor());
            for (int32_t y = 0; y < 6; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    // Of the six rows only 2 and 3 have a full window.
                    const bool inside = y >= 2 && y < 4 && x >= 2 && x < width - 2;
                    const int expected = !inside ? (deep ? src.u16(x, y) : src.row(y)[x])
                                         : deep  ? measures_at<uint16_t>(src, x, y, 65535).total / 25
                                                 : measures_at<uint8_t>(src, x, y, 255).total / 25;
                    ASSERT_EQ(deep ? dst.u16(x, y) : dst.row(y)[x], expected) << format << " " << width << " " << x
                                                                               << "," << y;
                }
            EXPECT_TRUE(dst.guard_intact());
        }
    }
}

TEST(BoxFilter, MeanHasNoRoundingTerm)
{
    test_image src("Y800", 5, 5), dst("Y800", 5, 5);
    src.row(2)[2] = 24;
    src.row(0)[0] = 13;
    box_filter_5x5_8(dst.descriptor(), src.descriptor());
    EXPECT_EQ(dst.row(2)[2], 1); // (24 + 13) / 25
    EXPECT_EQ(dst.row(0)[0], 13);
}

// Filters a three-row stripe of a larger image, whose windows reach into the rows around it.
TEST(BoxFilter, RowsAboveAndBelowAreReadForAStripe)
{
    test_image full("Y800", 6, 9), dst("Y800", 6, 9);
    fill8(full, 50);
    for (int32_t x = 0; x < 6; ++x)
        full.row(1)[x] = 100;
    auto src = full.descriptor();
    auto out = dst.descriptor();
    // Rows 3 to 5 as a stripe with neighbours on both sides.
    for (auto* image : {&src, &out}) {
        // Only the descriptors change: the data pointer moves three rows down, while the pixels
        // above and below stay in memory for the filter to read. As a whole image, three rows
        // would be too few for any window.
        image->planes[0].data += 3 * image->planes[0].pitch;
        image->height = 3;
        image->flags = 3;
    }
    box_filter_5x5_8(out, src);
    // The window of row 3 spans rows 1 to 5 and so includes the bright row 1: (500 + 1000) / 25 =
    // 60. Row 4 starts at row 2 and sees only 50.
    EXPECT_EQ(dst.row(3)[2], (100 * 5 + 50 * 20) / 25);
    EXPECT_EQ(dst.row(4)[2], 50);
    EXPECT_EQ(dst.row(2)[2], 0); // outside the stripe: untouched
}

} // namespace
} // namespace pixel_convert_test
