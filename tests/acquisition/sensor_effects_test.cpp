#include "bgr_image.h"

#include "virtual_camera/FrameTransform.h"
#include "virtual_camera/SensorEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace VirtualCamera;
using pixel = std::array<uint8_t, 3>;

namespace {

struct channel_case
{
    const char* name;
    int32_t black_level;
    double gamma;
    double gain;
    uint8_t in;
    uint8_t out;
};

class ChannelEffects : public testing::TestWithParam<channel_case> {};

TEST_P(ChannelEffects, MapEveryChannel)
{
    const auto& c = GetParam();
    device_properties p;
    p.BlackLevel = c.black_level;
    p.Gamma = c.gamma;
    p.Gain = c.gain;
    bgr_image image{4, 3, c.in};
    effects::apply_effects(p, image.view());
    for (auto b : image.bytes)
        ASSERT_EQ(b, c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChannelEffects,
    testing::Values(channel_case{"Neutral", 0, 1.0, 0.0, 100, 100}, channel_case{"GammaTwoKeepsWhite", 0, 2.0, 0.0, 255, 255},
                    channel_case{"GammaTwoTruncates", 0, 2.0, 0.0, 128, 64},
                    channel_case{"GainSixDb", 0, 1.0, 6.0, 100, 199},
                    channel_case{"GainSaturates", 0, 1.0, 20.0, 100, 255},
                    channel_case{"NegativeBlackLevelClampsAtZero", -20, 1.0, 0.0, 10, 0},
                    channel_case{"BlackLevelSaturates", 300, 1.0, 0.0, 10, 255},
                    channel_case{"NaNGainGivesBlack", 0, 1.0, std::numeric_limits<double>::quiet_NaN(), 100, 0}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(FlipImage, BothReversalsRotateAThreeByThreeImage)
{
    auto image = bgr_image::numbered(3, 3);
    effects::flip_image(image.view(), true, true);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.at(x, y), (pixel{uint8_t(2 - x), uint8_t(2 - y), 7})) << x << "," << y;
}

TEST(FlipImage, SingleReversalsMirrorOneAxis)
{
    auto x_only = bgr_image::numbered(4, 3);
    effects::flip_image(x_only.view(), true, false);
    EXPECT_EQ(x_only.at(0, 2), (pixel{3, 2, 7}));
    EXPECT_EQ(x_only.at(3, 0), (pixel{0, 0, 7}));

    auto y_only = bgr_image::numbered(4, 3);
    effects::flip_image(y_only.view(), false, true);
    EXPECT_EQ(y_only.at(1, 0), (pixel{1, 2, 7}));
    EXPECT_EQ(y_only.at(1, 1), (pixel{1, 1, 7}));
}

struct resample_case
{
    const char* name;
    int32_t decimation_h, decimation_v, binning_h, binning_v;
    int32_t kept_width, kept_height, step_x, step_y;
};

class Resample : public testing::TestWithParam<resample_case> {};

TEST_P(Resample, KeepsEveryNthPixelAndBlackensTheRest)
{
    const auto& c = GetParam();
    device_properties p;
    p.DecimationHorizontal = c.decimation_h;
    p.DecimationVertical = c.decimation_v;
    p.BinningHorizontal = c.binning_h;
    p.BinningVertical = c.binning_v;
    auto src = bgr_image::numbered(5, 4);
    bgr_image dst{5, 4, 0xEE};
    effects::resample_binning_decimation(p, src.view(), dst.view());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool kept = x < c.kept_width && y < c.kept_height;
            const pixel expected = kept ? pixel{uint8_t(x * c.step_x), uint8_t(y * c.step_y), 7} : pixel{0, 0, 0};
            ASSERT_EQ(dst.at(x, y), expected) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Table, Resample,
                         testing::Values(resample_case{"None", 1, 1, 1, 1, 5, 4, 1, 1},
                                         resample_case{"WidthFiveFactorTwo", 2, 1, 1, 1, 2, 4, 2, 1},
                                         resample_case{"DecimationWinsOverBinning", 2, 1, 4, 4, 2, 4, 2, 1},
                                         resample_case{"BinningBothAxes", 1, 1, 2, 2, 2, 2, 2, 2},
                                         resample_case{"FactorsBelowOneCountAsOne", 0, -3, 0, 0, 5, 4, 1, 1}),
                         [](const auto& info) { return std::string{info.param.name}; });

TEST(TransformNeeded, OnlyWithTheTransformEnabledAndAnEffectActive)
{
    device_properties p;
    EXPECT_FALSE(transform_needed(p));
    p.Gain = 1.0;
    EXPECT_TRUE(transform_needed(p));
    p.GeneratorTransformEnable = false;
    EXPECT_FALSE(transform_needed(p));
}

} // namespace
