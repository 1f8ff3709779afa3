/*
 * Runs the post-processing steps one at a time on small images and compares the bytes with those
 * of the kernel or function a step should end in, or with the untouched image where it should do
 * nothing. The step tests take their state from kernel_state, which has the backends chosen and a
 * scratch block reserved, because the steps are called here without the pipeline around them.
 * Other tests cover the predicates that decide which steps are needed and the scratch block
 * itself. One test sends extreme parameters through the whole of transform_pipe.
 */
#include "test_images.h"

#include <img_pipe/image_functions.h>
#include <img_pipe/lut_context.h>
#include <img_pipe/post_processing.h>
#include <img_pipe/transform_pipe.h>

#include <pixel_convert/portable/adjustment_slots.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <numeric>
#include <string>

namespace {

using namespace img_pipe;
using namespace img_pipe::impl::transform_helper;

constexpr int64_t scratch_bytes = 1 << 20;

// A state with its backends and a scratch block, as a kernel finds it.
transform_state_ptr kernel_state()
{
    auto state = create_transform_state({1, nullptr, false});
    apply_transform_options(*state, {});
    state->scratch.reserve(scratch_bytes);
    return state;
}

// A Bayer-like mono image: each position of the 2x2 cell holds one value.
void fill_cells(owned_image& image, const uint8_t (&cell)[4])
{
    // The index takes the row first: the pixel at x 3, y 2 gets cell[1], the one at x 2, y 3 gets
    // cell[2]. One byte is written per pixel, so this suits 8-bit images only.
    for (int32_t y = 0; y < image.desc.height; ++y)
        for (int32_t x = 0; x < image.desc.width; ++x)
            image.desc.planes[0].data[y * image.desc.planes[0].pitch + x] = cell[(y % 2) * 2 + x % 2];
}

// One change to default parameters, and the answers that the four needs_ functions must then give.
struct need_case
{
    const char* what;
    std::function<void(transform_pipe_params&)> set;
    bool brightness_contrast_gamma, mono, color, sharpen;
};

TEST(PostProcessingNeeds, EachSettingSwitchesOnItsSteps)
{
    // Brightness, contrast and gamma count for both the mono and the colour steps, while sharpness
    // and denoise count as colour processing but not as mono processing. White balance switches on
    // none of the four.
    const need_case cases[] = {
        {"defaults", [](auto&) {}, false, false, false, false},
        {"brightness", [](auto& p) { p.brightness = 1; }, true, true, true, false},
        {"contrast", [](auto& p) { p.contrast = -1; }, true, true, true, false},
        {"gamma", [](auto& p) { p.gamma = 2.f; }, true, true, true, false},
        {"smooth", [](auto& p) { p.smooth_2x2 = true; }, false, true, false, false},
        {"empia", [](auto& p) { p.empia_fix = true; }, false, true, false, false},
        {"pixelfix", [](auto& p) { p.pixelfix = true; }, false, true, false, false},
        {"tonemapping", [](auto& p) { p.tonemapping.enable = true; }, false, true, false, false},
        {"saturation", [](auto& p) { p.saturation = 0.5f; }, false, false, true, false},
        {"hue", [](auto& p) { p.hue = 0.1f; }, false, false, true, false},
        {"colour matrix", [](auto& p) { p.use_color_matrix = true; }, false, false, true, false},
        {"sharpness", [](auto& p) { p.sharpness = 3; }, false, false, true, true},
        {"denoise", [](auto& p) { p.denoise = 3; }, false, false, true, true},
        {"white balance", [](auto& p) { p.wb_enable = true; }, false, false, false, false},
    };
    for (const auto& c : cases) {
        // New parameters for each case, so that no setting carries over into the next one.
        transform_pipe_params p;
        c.set(p);
        EXPECT_EQ(needs_brightness_contrast_gamma(p), c.brightness_contrast_gamma) << c.what;
        EXPECT_EQ(needs_mono_processing(p), c.mono) << c.what;
        EXPECT_EQ(needs_color_processing(p), c.color) << c.what;
        EXPECT_EQ(needs_sharpness_denoise(p), c.sharpen) << c.what;
    }
}

TEST(PostProcessingScratch, TakesAreRoundedAndRefusedWhenFull)
{
    auto state = create_transform_state({1, nullptr, false});
    // Room for three units of 32 bytes. The first take of 1 byte uses one unit and leaves 64
    // bytes, so 65 is refused and 64 still fits.
    state->scratch.reserve(96);
    const auto first = take_scratch(*state, 1);
    // The span has the size asked for; only the block's own count is rounded up.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(state->scratch.used(), 32);
    EXPECT_TRUE(take_scratch(*state, 65).empty());
    // Succeeds only if the refused take above used up nothing.
    EXPECT_EQ(take_scratch(*state, 64).size(), 64u);
    EXPECT_TRUE(take_scratch(*state, 1).empty());
    EXPECT_TRUE(take_scratch(*state, 0).empty());
}

TEST(PostProcessingScratch, ScratchImagesHaveTheirPlanesOrNoPixels)
{
    auto state = create_transform_state({1, nullptr, false});
    state->scratch.reserve(96); // one 5 x 3 "YU8p" image (45 bytes, counted as 64) and not a second
    const auto planar = make_scratch_image(*state, fcc("YU8p"), 5, 3);
    EXPECT_EQ(planar.fourcc, fcc("YU8p"));
    EXPECT_EQ(planar.flags, 0u);
    // Each plane is 5 * 3 = 15 bytes and follows the one before it without padding, so the third
    // starts at 30.
    EXPECT_EQ(planar.planes[1].data, planar.planes[0].data + 15);
    EXPECT_EQ(planar.planes[2].data, planar.planes[0].data + 30);
    const auto too_big = make_scratch_image(*state, fcc("YU8p"), 5, 3);
    // The first image left 32 of the 96 bytes and this one needs 64. The failure is reported by a
    // null plane, which transform_image then answers with false.
    EXPECT_EQ(too_big.planes[0].data, nullptr);
    EXPECT_FALSE(functions::transform_image(*state, too_big, planar));
}

TEST(PostProcessingScratch, PlaneViewsAndWritableCopies)
{
    owned_image i420("I420", 8, 6);
    // Set to a nonzero value, so that the check on the view's flags shows they were taken over
    // from the image.
    i420.desc.flags = 1;
    const auto chroma = plane_view(i420.desc, 1, fcc("RAW1"));
    EXPECT_EQ(chroma.fourcc, fcc("RAW1"));
    EXPECT_EQ(chroma.width, 4);
    EXPECT_EQ(chroma.height, 3);
    EXPECT_EQ(chroma.planes[0].data, i420.desc.planes[1].data);
    // The size is that of the view's own three rows, not of the whole image.
    EXPECT_EQ(chroma.data_size, 3 * chroma.planes[0].pitch);
    EXPECT_EQ(chroma.flags, 1u);

    auto state = kernel_state();
    owned_image mono("Y800", 5, 3);
    EXPECT_EQ(writable_image(*state, mono.desc).planes[0].data, mono.desc.planes[0].data);
    // Without the flag the image itself was handed back. With it the pixels must stay as they are,
    // so the caller gets a copy to write to.
    mono.desc.flags = keep_pixels_flag;
    const auto copy = writable_image(*state, mono.desc);
    // An ASSERT, since comparing the image with itself below would prove nothing.
    ASSERT_NE(copy.planes[0].data, mono.desc.planes[0].data);
    EXPECT_TRUE(std::equal(mono.bytes.begin(), mono.bytes.end(), copy.planes[0].data));
}

TEST(PostProcessingSteps, DefaultParametersChangeNoPixel)
{
    auto state = kernel_state();
    const transform_pipe_params params;
    tonemapping_result result;
    for (const char* name : {"Y800", "Y16 ", "YU8p", "YUGp", "RGGB", "BG16"}) {
        owned_image image(name, 16, 8);
        owned_image other(name, 16, 8, 3);
        const auto before = image.bytes;
        // Calls every step in turn on the same image, so a single changed byte in any of them
        // fails the comparison.
        apply_yXX_mono_inplace_params(*state, image.desc, params, result);
        apply_img_yuvp_params(*state, image.desc, params);
        apply_whitebalance_from_params(*state, image.desc, params);
        apply_tonemapping(*state, image.desc, params, result);
        EXPECT_EQ(image.bytes, before) << name;
        // One state serves all six formats; the reset gives the next one the whole scratch block
        // again.
        state->scratch.reset();
    }
    // With tone mapping off, neither of the two functions that receive the record may fill it.
    EXPECT_FALSE(result.has_value());
}

TEST(PostProcessingSteps, SmoothingOutranksTheEmpiaFixAndNeitherRunsOnMono16)
{
    auto state = kernel_state();
    transform_pipe_params params;
    params.smooth_2x2 = true;
    params.empia_fix = true;
    tonemapping_result result;

    owned_image image("Y800", 16, 8);
    owned_image expected("Y800", 16, 8);
    apply_yXX_mono_inplace_params(*state, image.desc, params, result);
    // The expected bytes come from the smoothing kernel alone, so equality shows that the empia
    // fix did not run as well, although both flags are set.
    pixel_convert::portable::smooth_2x2_y8(expected.desc);
    EXPECT_EQ(image.bytes, expected.bytes);
    // The empia fix would have changed the smoothed image.
    owned_image both("Y800", 16, 8);
    pixel_convert::portable::smooth_2x2_y8(both.desc);
    apply_empia_fix(*state, both.desc);
    EXPECT_NE(both.bytes, expected.bytes);

    // The parameters still ask for both steps, yet a 16-bit image must come back unchanged.
    owned_image deep("Y16 ", 16, 8);
    const auto before = deep.bytes;
    apply_yXX_mono_inplace_params(*state, deep.desc, params, result);
    EXPECT_EQ(deep.bytes, before);
}

TEST(PostProcessingSteps, TheEmpiaFixBalancesMonoAsAnRggbMosaic)
{
    auto state = kernel_state();
    transform_pipe_params params;
    params.empia_fix = true;
    params.wb_enable = true;
    tonemapping_result result;
    owned_image image("Y800", 16, 8);
    // Every position of the cell is constant, so its mean is its value. Levelling to 100 takes
    // gains of 1, 2, 2 and 2.5, which are 64, 128, 128 and 160 in 1/64 units.
    fill_cells(image, {100, 50, 50, 40});
    const auto before = image.bytes;

    // White balance does not apply to mono images...
    apply_whitebalance_from_params(*state, image.desc, params);
    EXPECT_EQ(image.bytes, before);
    // ...but the empia fix levels every position of the cell to the largest mean.
    apply_yXX_mono_inplace_params(*state, image.desc, params, result);
    // Gains in 1/64 units, truncated: a level may land one below.
    EXPECT_TRUE(std::all_of(image.bytes.begin(), image.bytes.end(), [](uint8_t v) { return v == 99 || v == 100; }));
    // The first position already has the largest mean, so it must keep its exact value.
    EXPECT_EQ(image.bytes[0], 100);
}

TEST(PostProcessingSteps, PixelFixLeavesAUniformImage)
{
    auto state = kernel_state();
    transform_pipe_params params;
    params.pixelfix = true;
    tonemapping_result result;
    owned_image image("Y800", 32, 16);
    // In a uniform image no pixel stands out from its neighbours, so the fix has nothing to
    // correct.
    std::fill(image.bytes.begin(), image.bytes.end(), 77);
    apply_yXX_mono_inplace_params(*state, image.desc, params, result);
    EXPECT_TRUE(std::all_of(image.bytes.begin(), image.bytes.end(), [](uint8_t v) { return v == 77; }));
}

// Runs the tone-mapping step on a fresh state and image; the result record is returned beside the pixels.
std::vector<uint8_t> tonemapped(const char* fourcc, const tonemapping_params& t, tonemapping_result& result)
{
    auto state = kernel_state();
    transform_pipe_params params;
    params.tonemapping = t;
    // The pixels follow from the format and size alone, so calls with the same fourcc start from
    // equal images and their results can be compared.
    owned_image image(fourcc, 32, 16);
    apply_tonemapping(*state, image.desc, params, result);
    return image.bytes;
}

TEST(PostProcessingSteps, ManualToneMappingDefaultsAndRefusals)
{
    const std::vector<uint8_t> untouched = owned_image("Y800", 32, 16).bytes;
    tonemapping_result result;
    // An exponent and a scale that are both zero select the default curve: the second call must
    // give the same bytes as anchor 0.4, exponent 0.5 and scale 1 spelled out.
    tonemapping_params both_zero{.enable = true, .auto_factors = false};
    tonemapping_params defaults = both_zero;
    defaults.anchor = 0.4f;
    defaults.exponent = 0.5f;
    defaults.scale = 1.f;
    const auto with_defaults = tonemapped("Y800", defaults, result);
    // Shows that the default curve does change this image; otherwise the comparison below could
    // hold between two untouched ones.
    EXPECT_NE(with_defaults, untouched);
    EXPECT_EQ(tonemapped("Y800", both_zero, result), with_defaults);

    // Defaults replace the two factors only together. With just one of them zero the step is
    // refused and the image stays as it was.
    tonemapping_params one_zero = both_zero;
    one_zero.exponent = 0.7f;
    EXPECT_EQ(tonemapped("Y800", one_zero, result), untouched);
    one_zero.exponent = 0.f;
    one_zero.scale = 0.7f;
    EXPECT_EQ(tonemapped("Y800", one_zero, result), untouched);

    // Both factors are usable here, so it is enable alone that stops the step.
    EXPECT_EQ(tonemapped("Y800", {.enable = false, .auto_factors = false, .exponent = 0.5f, .scale = 1.f}, result),
              untouched);
    // Manual mode never fills the record: it is still empty after all the calls above, which
    // shared it.
    EXPECT_FALSE(result.has_value());
}

TEST(PostProcessingSteps, AutomaticToneMappingFillsTheResult)
{
    tonemapping_result result;
    // Exposure and intensity are inputs that must reappear in the result, while exponent and scale
    // are computed from the image.
    const tonemapping_params t{.enable = true, .auto_factors = true, .exposure = 1.5f, .intensity = 0.25f};
    tonemapped("Y800", t, result);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->enable);
    EXPECT_TRUE(result->auto_factors);
    EXPECT_EQ(result->exposure, 1.5f);
    EXPECT_EQ(result->intensity, 0.25f);
    EXPECT_GT(result->exponent, 0.f);
    EXPECT_GT(result->scale, 0.f);

    // A flat image gives no factors: the result says so and the pixels stay.
    auto state = kernel_state();
    transform_pipe_params params;
    params.tonemapping = t;
    owned_image flat("Y800", 32, 16);
    std::fill(flat.bytes.begin(), flat.bytes.end(), 90);
    // A new record, so that a value found in it comes from this call and not from the one above.
    tonemapping_result flat_result;
    apply_tonemapping(*state, flat.desc, params, flat_result);
    ASSERT_TRUE(flat_result.has_value());
    // An exponent of 0 tells the reader of the result that no factors were found; the exposure is
    // still passed on.
    EXPECT_EQ(flat_result->exponent, 0.f);
    EXPECT_EQ(flat_result->exposure, 1.5f);
    EXPECT_TRUE(std::all_of(flat.bytes.begin(), flat.bytes.end(), [](uint8_t v) { return v == 90; }));
}

TEST(PostProcessingSteps, PlanarYuvToneMapsItsLumaOnly)
{
    tonemapping_result result;
    const tonemapping_params t{.enable = true, .auto_factors = false};
    for (const char* name : {"YU8p", "I420", "YV12"}) {
        const auto planar = tonemapped(name, t, result);
        const owned_image before(name, 32, 16);
        const auto luma = tonemapped("Y800", t, result);
        // The first 32 * 16 = 512 bytes are the luma plane, which must come out just like a Y800
        // image of the same size.
        EXPECT_TRUE(std::equal(luma.begin(), luma.end(), planar.begin())) << name;
        // From byte 512 on lie the two chroma planes, which must equal those of an image that was
        // never processed.
        EXPECT_TRUE(std::equal(planar.begin() + 512, planar.end(), before.bytes.begin() + 512)) << name;
    }
}

TEST(PostProcessingSteps, SaturationAndHueAreClampedAndOnlyForPlanarYuv)
{
    auto state = kernel_state();
    transform_pipe_params params;
    // Saturation 9 is used as 4 and hue -3 as -1, the values passed directly to the function
    // below.
    params.saturation = 9.f;
    params.hue = -3.f;
    owned_image image("YU8p", 8, 4);
    owned_image expected("YU8p", 8, 4);
    apply_img_yuvp_params(*state, image.desc, params);
    functions::apply_saturation_hue_params(*state, expected.desc, 4.f, -1.f);
    EXPECT_EQ(image.bytes, expected.bytes);
    // Rules out that the two images agree only because neither was changed.
    EXPECT_NE(image.bytes, owned_image("YU8p", 8, 4).bytes);

    // I420 is planar as well, but this step must leave it alone.
    owned_image other("I420", 8, 4);
    const auto before = other.bytes;
    apply_img_yuvp_params(*state, other.desc, params);
    EXPECT_EQ(other.bytes, before);
}

// A float parameter to put through the pipeline: set writes a value into it, and neutral is the
// value whose result a NaN must reproduce.
struct parameter_case
{
    const char* what;
    std::function<void(transform_pipe_params&, float)> set;
    float neutral;
};

// Every route the adjustments take, on both backends: a NaN gain, saturation, hue or gamma gives the result of its
// neutral value, and infinities, like the integer brightness and contrast at their limits, give a defined one (the
// sanitizer build checks that no conversion on the way is undefined).
TEST(PipelineParameters, NonFiniteValuesAreDefinedAndANaNIsNeutral)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const parameter_case cases[] = {
        {"gain",
         [](auto& p, float v) {
             p.wb_enable = true;
             p.wb_gains[0] = v;
         },
         1.f},
        {"saturation", [](auto& p, float v) { p.saturation = v; }, 1.f},
        {"hue", [](auto& p, float v) { p.hue = v; }, 0.f},
        {"gamma", [](auto& p, float v) { p.gamma = v; }, 1.f},
    };
    // Source and destination types: 8-bit and 16-bit mosaics to colour, and packed YUV and mono
    // images to their own type.
    const std::pair<const char*, const char*> pairs[] = {
        {"RGGB", "BGR4"}, {"BG16", "RGB6"}, {"YUY2", "YUY2"}, {"Y800", "Y800"}, {"Y16 ", "Y16 "}};
    tonemapping_result result;
    // Features 1 is the portable backend's mask; 9 adds 8, the mask of the NEON one. Results are
    // compared within one choice of features, never between the two.
    for (const transform_options options : {transform_options{1, 0}, transform_options{9, 0}})
        for (const auto& [src_fourcc, dst_fourcc] : pairs) {
            auto state = create_transform_state({1, nullptr, false});
            const owned_image src(src_fourcc, 48, 8, 11);
            const auto run = [&](const transform_pipe_params& params) {
                // The destination starts with the same bytes in each run, so even bytes that a
                // route left unwritten would compare equal.
                owned_image dst(dst_fourcc, 48, 8, 99);
                EXPECT_TRUE(transform_pipe(*state, dst.desc, src.desc, params, result)) << src_fourcc << " to " << dst_fourcc;
                return dst.bytes;
            };
            const std::string where = std::string(src_fourcc) + " to " + dst_fourcc + ", features " +
                                      std::to_string(options.cpu_features);
            for (const auto& c : cases) {
                transform_pipe_params given, neutral;
                given.options = neutral.options = options;
                c.set(given, nan);
                c.set(neutral, c.neutral);
                EXPECT_EQ(run(given), run(neutral)) << c.what << " NaN, " << where;
                // For infinities no expected image is stated: run checks only that the pipeline
                // answers true. The same holds for the integer limits below.
                for (const float v : {inf, -inf}) {
                    c.set(given, v);
                    run(given);
                }
            }
            for (const int32_t level : {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
                transform_pipe_params given;
                given.options = options;
                given.brightness = level;
                run(given);
                // Brightness goes back to neutral, so that contrast is at its limit alone.
                given.brightness = 0;
                given.contrast = level;
                run(given);
            }
        }
}

TEST(PostProcessingSteps, BrightnessAndContrastAreClamped)
{
    struct clamp_case
    {
        int32_t brightness, contrast;
        float used_brightness, used_contrast;
    };
    auto state = kernel_state();
    // The integers are clamped and then divided by 256. Brightness -5 becomes 0 and 300 becomes
    // 255; contrast -100 becomes -64 and 400 becomes 255. Brightness 40 lies within its range and
    // is used as 40 / 256.
    for (const auto& c : {clamp_case{-5, 0, 0.f, 0.f}, clamp_case{300, 0, 255.f / 256, 0.f},
                          clamp_case{0, -100, 0.f, -64.f / 256}, clamp_case{40, 400, 40.f / 256, 255.f / 256}}) {
        transform_pipe_params params;
        params.brightness = c.brightness;
        params.contrast = c.contrast;
        owned_image image("Y800", 8, 4);
        owned_image expected("Y800", 8, 4);
        apply_brightness_contrast_gamma(*state, image.desc, params);
        functions::apply_brightness_contrast_params(*state, expected.desc, c.used_brightness, c.used_contrast);
        EXPECT_EQ(image.bytes, expected.bytes) << c.brightness << " " << c.contrast;
    }
}

TEST(PostProcessingSteps, GammaOneNeverBuildsTheTable)
{
    auto state = kernel_state();
    transform_pipe_params params;
    params.brightness = 10;
    owned_image image("Y800", 8, 4);
    apply_brightness_contrast_gamma(*state, image.desc, params);
    // Either form will do: no lut context created at all, or one whose gamma table was not built.
    EXPECT_TRUE(state->lut == nullptr || !state->lut->gamma_built);

    params.gamma = 2.f;
    // Works on the image already brightened above, which does not matter, as only the state of the
    // table is checked from here on.
    apply_brightness_contrast_gamma(*state, image.desc, params);
    ASSERT_NE(state->lut, nullptr);
    EXPECT_TRUE(state->lut->gamma_built);
    // The context records the gamma its table was built for, not only that there is one.
    EXPECT_EQ(state->lut->gamma, 2.f);
}

TEST(PostProcessingSteps, WhiteBalanceRunsOnBayerWhenEnabled)
{
    auto state = kernel_state();
    transform_pipe_params params;
    params.wb_gains[0] = 9.f; // used as 4, which the 8-bit kernel's 1/64 gain byte saturates to 255
    owned_image image("RGGB", 8, 4);
    fill_cells(image, {10, 20, 20, 30});
    const auto before = image.bytes;
    apply_whitebalance_from_params(*state, image.desc, params);
    // The gain is already set, but without wb_enable it has no effect.
    EXPECT_EQ(image.bytes, before);
    params.wb_enable = true;
    apply_whitebalance_from_params(*state, image.desc, params);
    // 2550 >> 6 is 39, one less than the 40 an exact gain of 4 would give.
    EXPECT_EQ(image.bytes[0], 10 * 255 >> 6);
    EXPECT_EQ(image.bytes[1], 20);
    // Row 1, column 1 of an image 8 bytes wide: the last position of the cell, whose gain was left
    // at its default.
    EXPECT_EQ(image.bytes[8 + 1], 30);
}

TEST(PostProcessingSteps, GreenFilterLeavesTheDestinationWhenNoneFits)
{
    auto state = kernel_state();
    owned_image src("RGGB", 8, 8);
    owned_image dst("RGGB", 8, 8, 50);
    // Begins with the same bytes as dst, so that pixels the filter does not write agree too.
    owned_image expected("RGGB", 8, 8, 50);
    apply_bayer_green_filter(*state, dst.desc, src.desc);
    pixel_convert::portable::bayer_green_filter_u8(expected.desc, src.desc);
    EXPECT_EQ(dst.bytes, expected.bytes);

    // No filter takes an image of 3 x 4, and the destination must then keep its earlier bytes
    // rather than receive a copy of the source.
    owned_image small_src("RGGB", 3, 4);
    owned_image small_dst("RGGB", 3, 4, 50);
    const auto before = small_dst.bytes;
    apply_bayer_green_filter(*state, small_dst.desc, small_src.desc);
    EXPECT_EQ(small_dst.bytes, before);
}

TEST(PostProcessingSteps, SharpeningGoesThroughTheBackends)
{
    auto state = kernel_state();
    transform_pipe_params params;
    params.sharpness = 8;
    owned_image src("Y800", 16, 8);
    owned_image dst("Y800", 16, 8, 9);
    owned_image expected("Y800", 16, 8, 9);
    apply_sharpness_denoise(*state, dst.desc, src.desc, params);
    // The reference call gets sharpness 8 and denoise 0, the latter for the parameter left at its
    // default.
    functions::transform_sharpness_denoise(*state, expected.desc, src.desc, 8, 0);
    EXPECT_EQ(dst.bytes, expected.bytes);
    // Shows that the destination was really written, since two untouched images would also pass
    // the comparison above.
    EXPECT_NE(dst.bytes, owned_image("Y800", 16, 8, 9).bytes);
}

} // namespace
