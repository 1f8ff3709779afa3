/*
 * Checks the image effects on small three-channel images in two ways. Single effects (tone,
 * mirroring, resampling) are held against tables of expected pixels. The lookup table and the row
 * pipeline are then held against slower equivalents: a table against a sample-by-sample
 * calculation, and render_effects against resample_binning_decimation followed by apply_effects.
 * Settings go in through device_properties, from which the tests take the tone, then its table,
 * then the plan that render_effects carries out. Comparisons are exact to the byte, so a change of
 * rounding in one path alone fails here.
 */
#include "bgr_image.h"

#include "virtual_camera/FrameTransform.h"
#include "virtual_camera/SensorEffects.h"

#include "RowLevels.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <img/portable_math.h>

#include <algorithm>
#include <limits>
#include <vector>

using namespace VirtualCamera;
using pixel = std::array<uint8_t, 3>;

namespace {

// One setting of the three tone properties, with the byte that fills the image before and the byte
// expected everywhere after.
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
    // The image is uniform, so one expected value covers every pixel and all three channels; a
    // channel that was skipped would keep the input value.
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
                    // Gain after gamma: 168 -> 110 -> 219, where gain first would saturate.
                    channel_case{"GainAfterGamma", 0, 2.0, 6.02, 168, 219},
                    channel_case{"NegativeBlackLevelClampsAtZero", -20, 1.0, 0.0, 10, 0},
                    channel_case{"BlackLevelSaturates", 300, 1.0, 0.0, 10, 255},
                    channel_case{"NaNGainGivesBlack", 0, 1.0, std::numeric_limits<double>::quiet_NaN(), 100, 0}),
    [](const auto& info) { return std::string{info.param.name}; });

// A numbered image holds its own coordinates in the first two channels and 7 in the third, so each
// pixel tells where it came from. With odd sizes the centre pixel must stay in place while the
// others swap in pairs.
TEST(FlipImage, BothReversalsRotateAThreeByThreeImage)
{
    auto image = bgr_image::numbered(3, 3);
    effects::flip_image(image.view(), true, true);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.at(x, y), (pixel{uint8_t(2 - x), uint8_t(2 - y), 7})) << x << "," << y;
}

// Four columns have no middle one, so column 0 takes from column 3 and the reverse. Three rows do
// have one: row 0 takes from row 2, and row 1 must come out unchanged.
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

// The factors set on the device, then the size of the area that still holds image and the distance
// in source pixels between two kept ones.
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
    // The target starts out as 0xEE, so a pixel that the resampling left unwritten is told apart
    // from one it made black.
    bgr_image dst{5, 4, 0xEE};
    effects::resample_binning_decimation(p, src.view(), dst.view());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            // Kept pixels are packed into the top left corner: with a horizontal factor of 2,
            // column 1 shows source column 2. The kept width is rounded down, 5 / 2 = 2, so source
            // column 4 is dropped although it lies on the step.
            const bool kept = x < c.kept_width && y < c.kept_height;
            const pixel expected = kept ? pixel{uint8_t(x * c.step_x), uint8_t(y * c.step_y), 7} : pixel{0, 0, 0};
            ASSERT_EQ(dst.at(x, y), expected) << x << "," << y;
        }
}

// A decimation on one axis switches binning off on both: with horizontal decimation 2 and binning
// 4 by 4, the rows keep a step of 1. Zero and negative factors act as 1, so they neither divide by
// zero nor shrink the image.
INSTANTIATE_TEST_SUITE_P(Table, Resample,
                         testing::Values(resample_case{"None", 1, 1, 1, 1, 5, 4, 1, 1},
                                         resample_case{"WidthFiveFactorTwo", 2, 1, 1, 1, 2, 4, 2, 1},
                                         resample_case{"DecimationWinsOverBinning", 2, 1, 4, 4, 2, 4, 2, 1},
                                         resample_case{"BinningBothAxes", 1, 1, 2, 2, 2, 2, 2, 2},
                                         resample_case{"FactorsBelowOneCountAsOne", 0, -3, 0, 0, 5, 4, 1, 1}),
                         [](const auto& info) { return std::string{info.param.name}; });

// Default properties hold no active effect but have the transform enabled, since setting the gain
// alone is enough to need it. The switch then overrules the gain, which is still set.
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

namespace {

// The tone steps one sample at a time, as the effects define them.
uint8_t reference_tone(uint8_t value, const effects::tone_parameters& tone)
{
    // The comparison is false for NaN as well as for negative numbers, so both give 0. The upper
    // limit is applied before the cast, because converting a double outside the range of the
    // target type is undefined.
    const auto saturate = [](double x) -> uint8_t { return x > 0.0 ? static_cast<uint8_t>(std::min(x, 255.0)) : 0; };
    uint8_t v = value;
    if (tone.black_level != 0)
        v = saturate(static_cast<double>(v) + tone.black_level);
    // The value is already a byte again here, so gamma works on the truncated result of the black
    // level. Using the same portable pow as the library's headers offer keeps the reference free
    // of differences between standard libraries.
    if (tone.gamma != 1.0)
        v = saturate(255.0 * img::math::pow(v / 255.0, tone.gamma));
    if (tone.gain_db != 0.0)
        v = saturate(v * img::math::pow(10.0, tone.gain_db / 20.0));
    return v;
}

TEST(ToneTable, EveryEntryIsTheStepsAppliedInTurn)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Besides ordinary mixtures, the cases hold the extremes: a black level of 300 turns all
    // entries white, -100 dB is a factor of 0.00001 and turns them all to 0, and NaN stands in for
    // gamma and for gain.
    const effects::tone_parameters cases[] = {
        {0, 1.0, 0.0},   {0, 1.0, 6.0},     {0, 2.0, 0.0},    {0, 0.8, 0.0},    {-20, 1.0, 0.0},  {300, 1.0, 0.0},
        {0, 0.8, 6.0},   {15, 0.45, 3.5},   {-40, 2.2, -6.0}, {7, 1.0, 48.0},   {0, 1.0, -100.0}, {0, nan, 0.0},
        {0, 1.0, nan},   {-255, 3.0, 12.0}, {255, 0.1, 0.0},  {3, 1.7, 0.001}};
    for (const auto& tone : cases) {
        const auto table = effects::make_tone_lut(tone);
        for (int v = 0; v < 256; ++v)
            ASSERT_EQ(table[static_cast<std::size_t>(v)], reference_tone(static_cast<uint8_t>(v), tone))
                << "black " << tone.black_level << " gamma " << tone.gamma << " gain " << tone.gain_db << " value " << v;
        // Neutral exactly when no step applies.
        const bool any_step = tone.black_level != 0 || tone.gamma != 1.0 || tone.gain_db != 0.0;
        // NaN compares unequal to 1.0 and to 0.0, so a NaN setting counts as a step and must not
        // be reported as neutral.
        EXPECT_EQ(tone.neutral(), !any_step);
    }
}

TEST(LutRow, LooksUpEveryByteAtAnyLength)
{
    effects::channel_lut table{};
    // As 37 is odd, i * 37 + 11 takes all 256 byte values once; no two indices share an entry, so
    // a lookup at the wrong index cannot pass by chance.
    for (int i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i * 37 + 11);
    // The lengths include an empty row, both sides of 64 and 256, and one that leaves a remainder
    // after blocks of 64: 1000 = 15 * 64 + 40.
    for (const std::size_t length : {0u, 1u, 63u, 64u, 65u, 255u, 256u, 1000u}) {
        std::vector<uint8_t> in(length);
        for (std::size_t i = 0; i < length; ++i)
            in[i] = static_cast<uint8_t>(i * 7 + length);
        std::vector<uint8_t> out(length);
        effects::lut_row(in.data(), out.data(), length, table);
        for (std::size_t i = 0; i < length; ++i)
            ASSERT_EQ(out[i], table[in[i]]) << length << " at " << i;
        // This has to come after the comparison above, which still reads the original input; from
        // here on the input row is overwritten with its own result.
        effects::lut_row(in.data(), in.data(), length, table); // in place
        EXPECT_EQ(in, out);
    }
}

// A BGR24 image with every byte different from its neighbours.
bgr_image busy_image(int32_t w, int32_t h)
{
    bgr_image image{w, h};
    // From one byte to the next the value grows by 131 or 132 modulo 256, and from one pixel to
    // the next in the same channel by 137 or 138, so neither step is ever 0. The i / 7 term keeps
    // the pattern from repeating every 256 bytes.
    for (std::size_t i = 0; i < image.bytes.size(); ++i)
        image.bytes[i] = static_cast<uint8_t>(i * 131 + i / 7);
    return image;
}

// The settings of one run and the top left corner of its window; the window reaches from there to
// the right and bottom edges. Vertical binning has no field and keeps its default.
struct render_case
{
    const char* name;
    int32_t decimation_h, decimation_v, binning_h;
    bool reverse_x, reverse_y, vignette;
    int32_t black_level;
    double gamma, gain;
    int32_t origin_x, origin_y; // the window rendered
};

class RenderEffects : public testing::TestWithParam<render_case> {};

// The row pipeline gives what the whole-image steps give, one after the other, for any window of the image.
TEST_P(RenderEffects, MatchesTheStepsAppliedOneAfterTheOther)
{
    const auto& c = GetParam();
    constexpr int32_t w = 23;
    constexpr int32_t h = 11;
    device_properties p;
    p.DecimationHorizontal = c.decimation_h;
    p.DecimationVertical = c.decimation_v;
    p.BinningHorizontal = c.binning_h;
    p.ReverseX = c.reverse_x;
    p.ReverseY = c.reverse_y;
    p.VignetteEnable = c.vignette;
    p.BlackLevel = c.black_level;
    p.Gamma = c.gamma;
    p.Gain = c.gain;
    // The context is built and handed to both paths even when VignetteEnable is false, so each of
    // them has to heed the flag and not just the pointer.
    const auto vignette = img_filter::filter::ffc::make_vignette_ffc_context({0.7f, 1.2f, 0.1f, 0.8f}, w, h);

    auto src = busy_image(w, h);
    bgr_image expected{w, h};
    // The expected image is always made whole, at full size, and only the comparison picks out the
    // window. Resampling comes first, so the later steps work on the reduced picture and its black
    // rest.
    effects::resample_binning_decimation(p, src.view(), expected.view());
    effects::apply_effects(p, expected.view(), vignette.get());

    const auto tone = effects::tone_parameters::of(p);
    const auto table = effects::make_tone_lut(tone);
    // A neutral tone is passed as a null table. The table and the vignette are handed over by
    // address and are locals that outlive the plan.
    const auto plan = effects::make_effect_plan(p, vignette.get(), tone.neutral() ? nullptr : &table);
    bgr_image window{w - c.origin_x, h - c.origin_y, 0xEE};
    std::vector<uint8_t> scratch;
    effects::render_effects(plan, src.view(), window.view(), c.origin_x, c.origin_y, scratch);
    // The window's pixel (0, 0) is the full image's pixel at the origin: with origin (9, 2) the
    // window is 14 by 9 and starts at column 9 of row 2.
    for (int32_t y = 0; y < window.height; ++y)
        for (int32_t x = 0; x < window.width; ++x)
            ASSERT_EQ(window.at(x, y), expected.at(x + c.origin_x, y + c.origin_y)) << x << "," << y;
}

// A gain so large that the products of large values leave the integer range sends its row to the conversion rule
// itself; the rows with it and the rows without give what the whole-image filter gives.
TEST(RenderEffectsRows, OutOfRangeGainsMatchTheFilter)
{
    constexpr int32_t w = 9;
    constexpr int32_t h = 4;
    namespace ffc = img_filter::filter::ffc;
    auto gain = ffc::make_float_plane(w, h);
    // Ordinary gains run from 1.0 to 1 + 0.37 * 11 = 5.07, which already saturates bright bytes
    // but stays far inside the integer range.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            ffc::float_row(gain.image, y)[x] = 1.0f + 0.37f * static_cast<float>(x + y);
    // With 1.0e9 a byte of 3 already gives a product above the 32-bit limit of about 2.147e9.
    // Infinity adds a second case, as its product with a zero byte is NaN.
    ffc::float_row(gain.image, 2)[4] = 1.0e9f;
    ffc::float_row(gain.image, 2)[5] = std::numeric_limits<float>::infinity();
    const ffc::ffc_context vignette(std::move(gain), ffc::float_plane{});
    // Without this check the comparison could pass with no row taking the special path, and the
    // test would prove nothing about it.
    ASSERT_TRUE(vignette.row_needs_rule(2));

    device_properties p;
    p.VignetteEnable = true;
    auto src = busy_image(w, h);
    bgr_image expected{w, h};
    effects::resample_binning_decimation(p, src.view(), expected.view());
    effects::apply_effects(p, expected.view(), &vignette);

    bgr_image rendered{w, h, 0xEE};
    std::vector<uint8_t> scratch;
    effects::render_effects(effects::make_effect_plan(p, &vignette, nullptr), src.view(), rendered.view(), 0, 0,
                            scratch);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            ASSERT_EQ(rendered.at(x, y), expected.at(x, y)) << x << "," << y;
}

// The mirrored row and the flat-field correction are rows of several x86 levels: a mirrored frame, vignetted or
// not, is the same at each, at widths with and without a tail after their vector steps. No tone table: it would
// merge values that the rows keep apart.
TEST(RenderEffectsRows, EveryRowLevelGivesTheBaselineFrame)
{
    for (const bool vignetted : {false, true})
        for (const int32_t w : {5, 64, 203, 1031}) {
            constexpr int32_t h = 3;
            device_properties p;
            p.ReverseX = true;
            p.VignetteEnable = vignetted;
            const auto vignette = img_filter::filter::ffc::make_vignette_ffc_context({0.7f, 1.2f, 0.1f, 0.8f}, w, h);
            const auto plan = effects::make_effect_plan(p, vignette.get(), nullptr);
            auto src = busy_image(w, h);
            // Each call renders into a fresh frame and scratch buffer, so nothing carries over
            // from one level to another; the plan and the source are shared and only read.
            const auto render = [&] {
                bgr_image frame{w, h, 0xEE};
                std::vector<uint8_t> scratch;
                effects::render_effects(plan, src.view(), frame.view(), 0, 0, scratch);
                return frame.bytes;
            };
            EXPECT_THAT(row_levels_unlike_baseline(render), testing::IsEmpty())
                << "width " << w << (vignetted ? ", vignetted" : "");
        }
}

// The windowed cases start inside the image to catch a mix-up of window and image coordinates. In
// DecimationMirroredWindow 23 / 3 keeps 7 columns and 11 / 2 keeps 5 rows; mirroring the full
// width puts those columns at 16 to 22, and the window from (5, 3) still shows two kept rows.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderEffects,
    testing::Values(render_case{"Nothing", 1, 1, 1, false, false, false, 0, 1.0, 0.0, 0, 0},
                    render_case{"ToneOnly", 1, 1, 1, false, false, false, -10, 0.7, 4.0, 0, 0},
                    render_case{"VignetteOnly", 1, 1, 1, false, false, true, 0, 1.0, 0.0, 0, 0},
                    render_case{"VignetteAndTone", 1, 1, 1, false, false, true, 5, 1.3, 2.0, 0, 0},
                    render_case{"ReverseX", 1, 1, 1, true, false, true, 0, 1.0, 0.0, 0, 0},
                    render_case{"ReverseY", 1, 1, 1, false, true, false, 0, 1.0, 3.0, 0, 0},
                    render_case{"Rotation", 1, 1, 1, true, true, true, 0, 2.0, 0.0, 0, 0},
                    render_case{"Decimation", 2, 3, 1, false, false, true, 20, 1.0, 0.0, 0, 0},
                    render_case{"BinningMirrored", 1, 1, 4, true, true, false, 0, 1.0, 1.0, 0, 0},
                    render_case{"DecimationMirroredWindow", 3, 2, 1, true, false, true, 0, 0.9, 0.0, 5, 3},
                    render_case{"Window", 1, 1, 1, false, false, true, -5, 1.0, 1.0, 7, 4},
                    render_case{"MirroredWindow", 1, 1, 1, true, true, true, 0, 1.0, 0.0, 9, 2}),
    [](const auto& info) { return std::string{info.param.name}; });

} // namespace
