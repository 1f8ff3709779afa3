#include "conversion_test_support.h"

#include <pixel_convert/sharpness_denoise.h>

#include <gtest/gtest.h>

namespace pixel_convert_test {
namespace {

using namespace pixel_convert;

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
    const auto p = sharpness_curve_params(c.denoise, c.sharpness);
    EXPECT_EQ(p.g, c.g);
    EXPECT_EQ(p.o, c.o);
    EXPECT_EQ(p.a, c.a);
    EXPECT_EQ(p.b, c.b);
}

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
    EXPECT_EQ(dst.row(3)[3], 28);
    EXPECT_TRUE(dst.guard_intact());
}

TEST(SharpnessDenoise8, FlatAreaKeepsItsValueWhenSharpened)
{
    test_image src("Y800", 9, 9, 2), dst("Y800", 9, 9, 2);
    fill8(src, 100);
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

TEST(BoxFilter, MeanHasNoRoundingTerm)
{
    test_image src("Y800", 5, 5), dst("Y800", 5, 5);
    src.row(2)[2] = 24;
    src.row(0)[0] = 13;
    box_filter_5x5_8(dst.descriptor(), src.descriptor());
    EXPECT_EQ(dst.row(2)[2], 1); // (24 + 13) / 25
    EXPECT_EQ(dst.row(0)[0], 13);
}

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
        image->planes[0].data += 3 * image->planes[0].pitch;
        image->height = 3;
        image->flags = 3;
    }
    box_filter_5x5_8(out, src);
    EXPECT_EQ(dst.row(3)[2], (100 * 5 + 50 * 20) / 25);
    EXPECT_EQ(dst.row(4)[2], 50);
    EXPECT_EQ(dst.row(2)[2], 0); // outside the stripe: untouched
}

} // namespace
} // namespace pixel_convert_test
