/*
 * Checks the image pipeline's YUV, PWL and in-place conversions by reaching the same bytes in a
 * second way. Tests build images, pass them through run or run_in_place, and compare the outcome
 * with direct calls into the functions namespace or with another pipeline call. Helpers such as
 * through_yuv8p_with_saturation and demosaiced_and_back assemble those references step by step. An
 * in-place call overwrites its own input, so a reference made from the same image has to be
 * computed first. Tests of refused conversions compare with a copy of the bytes taken before the
 * call.
 */
#include "test_images.h"

#include <img_pipe/bayer_transform_kernels.h>
#include <img_pipe/image_functions.h>
#include <img_pipe/lut_context.h>
#include <img_pipe/transform_pipe.h>
#include <pixel_convert/neon/neon_registry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

using namespace img_pipe;

// Applies the default options at once, because several tests hand the state straight to
// functions::transform_image, with no earlier transform_pipe call that could have supplied
// options.
transform_state_ptr new_state()
{
    auto state = create_transform_state({1, nullptr, false});
    apply_transform_options(*state, {});
    return state;
}

// Drops the tone-mapping result; a test that inspects it calls transform_pipe itself. Callers must
// check the returned bool, since after false the destination still holds its old bytes.
bool run(transform_state& state, owned_image& dst, owned_image& src, const transform_pipe_params& params = {})
{
    tonemapping_result result;
    return transform_pipe(state, dst.desc, src.desc, params, result);
}

// Passes a single descriptor, which selects the overload where the image is both source and
// destination. On success the earlier bytes may be gone, so callers copy them beforehand if they
// need them.
bool run_in_place(transform_state& state, owned_image& image, const transform_pipe_params& params = {})
{
    tonemapping_result result;
    return transform_pipe(state, image.desc, params, result);
}

// The bytes of an image whose chroma planes 1 and 2 are exchanged: "I420" as "YV12" and back.
std::vector<uint8_t> chroma_exchanged(const owned_image& planar)
{
    const auto& d = planar.desc;
    // A plane runs from its own data pointer to that of the next plane, and the last one to the
    // end of the buffer. This needs planes 0, 1 and 2 at ascending addresses in one allocation.
    // For a tightly packed 16x8 "I420" image the ranges are bytes 0 to 127, 128 to 159 and 160 to
    // 191.
    const auto plane_bytes = [&](int i) {
        const auto begin = static_cast<size_t>(d.planes[i].data - d.planes[0].data);
        const auto end = i + 1 < 3 ? static_cast<size_t>(d.planes[i + 1].data - d.planes[0].data) : planar.bytes.size();
        return std::vector<uint8_t>(planar.bytes.begin() + static_cast<ptrdiff_t>(begin),
                                    planar.bytes.begin() + static_cast<ptrdiff_t>(end));
    };
    auto out = plane_bytes(0);
    // Appending plane 2 before plane 1 is the whole exchange; luma stays in front and the total
    // size does not change.
    for (int i : {2, 1}) {
        const auto chroma = plane_bytes(i);
        out.insert(out.end(), chroma.begin(), chroma.end());
    }
    return out;
}

// --- YUV rows ---

TEST(YuvTransforms, Yv12SourceAndDestinationAreI420WithTheChromaPlanesExchanged)
{
    auto state = new_state();
    owned_image i420("I420", 16, 8, 3);
    owned_image yv12("YV12", 16, 8);
    const auto exchanged = chroma_exchanged(i420);
    // Both sources now show the same picture and differ only in chroma order, so a reader that
    // took U for V would give other colours.
    std::copy(exchanged.begin(), exchanged.end(), yv12.bytes.begin());
    owned_image from_i420("BGR3", 16, 8);
    owned_image from_yv12("BGR4", 16, 8);
    owned_image from_yv12_as_bgr3("BGR3", 16, 8);
    ASSERT_TRUE(run(*state, from_i420, i420));
    ASSERT_TRUE(run(*state, from_yv12_as_bgr3, yv12));
    ASSERT_TRUE(run(*state, from_yv12, yv12));
    EXPECT_EQ(from_yv12_as_bgr3.bytes, from_i420.bytes);
    // "BGR4" has four bytes per pixel and "BGR3" three, so the buffers can't be compared whole.
    // The first pixel's blue is compared, and byte 3, its alpha, must be opaque.
    EXPECT_EQ(from_yv12.bytes[0], from_i420.bytes[0]);
    EXPECT_EQ(from_yv12.bytes[3], 255);

    owned_image yuy2("YUY2", 16, 8, 5);
    owned_image to_i420("I420", 16, 8);
    owned_image to_yv12("YV12", 16, 8);
    ASSERT_TRUE(run(*state, to_i420, yuy2));
    ASSERT_TRUE(run(*state, to_yv12, yuy2));
    // The other direction: the "I420" output serves as the reference, and exchanging its chroma
    // planes must give the "YV12" output exactly.
    EXPECT_EQ(to_yv12.bytes, chroma_exchanged(to_i420));
}

TEST(YuvTransforms, PackedToItselfWithDefaultsIsACopy)
{
    auto state = new_state();
    for (const char* name : {"YUY2", "Y412", "Y411"}) {
        owned_image src(name, 16, 6, 11);
        owned_image dst(name, 16, 6, 200);
        ASSERT_TRUE(run(*state, dst, src)) << name;
        EXPECT_EQ(dst.bytes, src.bytes) << name;
    }
}

// The reference: the packed image through "YU8p", saturation and hue, neutral brightness and contrast, and back.
std::vector<uint8_t> through_yuv8p_with_saturation(transform_state& state, const char* name, owned_image& src,
                                                   float saturation)
{
    owned_image planar("YU8p", src.desc.width, src.desc.height);
    owned_image out(name, src.desc.width, src.desc.height);
    // Failures are reported with EXPECT_TRUE because the fatal ASSERT macros can't be used in a
    // function that returns a value.
    EXPECT_TRUE(functions::transform_image(state, planar.desc, src.desc));
    functions::apply_saturation_hue_params(state, planar.desc, saturation, 0.f);
    // Run although both values are neutral, so that the reference takes the same steps as the
    // route it is compared with byte for byte.
    functions::apply_brightness_contrast_params(state, planar.desc, 0.f, 0.f);
    EXPECT_TRUE(functions::transform_image(state, out.desc, planar.desc));
    return out.bytes;
}

TEST(YuvTransforms, PackedToItselfWithSaturationGoesThroughYuv8pWithoutToneMapping)
{
    auto state = new_state();
    // A state of its own keeps the reference independent of whatever the tested state has cached
    // or left in scratch memory.
    auto reference = new_state();
    owned_image src("YUY2", 16, 6, 11);
    transform_pipe_params params;
    params.saturation = 1.5f;
    const auto expected = through_yuv8p_with_saturation(*reference, "YUY2", src, 1.5f);
    // Guards the test itself: if saturation 1.5 changed nothing, a plain copy would also pass the
    // comparison below.
    ASSERT_NE(expected, src.bytes);

    owned_image dst("YUY2", 16, 6);
    ASSERT_TRUE(run(*state, dst, src, params));
    EXPECT_EQ(dst.bytes, expected);

    // Tone mapping is requested but has no effect on this route: the bytes must equal those made
    // without it, and the result must stay empty.
    params.tonemapping.enable = true;
    params.tonemapping.auto_factors = false;
    tonemapping_result result;
    owned_image with_tonemapping("YUY2", 16, 6);
    ASSERT_TRUE(transform_pipe(*state, with_tonemapping.desc, src.desc, params, result));
    EXPECT_EQ(with_tonemapping.bytes, expected);
    EXPECT_FALSE(result.has_value());
}

// --- PWL rows ---

// A "PWL2" mosaic whose codes cover the curve, from the pedestal up to full scale.
void fill_pwl2(owned_image& image)
{
    for (size_t i = 0; i + 1 < image.bytes.size(); i += 2) {
        // The remainder is 0 to 3895, so codes lie between 200 and 4095, the 12-bit maximum. For i
        // = 0 the code is 200, for i = 2 it is 200 + 794 = 994, and at i = 10 it wraps: 3970 %
        // 3896 = 74 gives 274. Code 994 is 0x3E2 and is stored low byte first as E2 F3.
        const auto code = static_cast<uint16_t>(200 + (i * 397) % 3896);
        image.bytes[i] = static_cast<uint8_t>(code);
        image.bytes[i + 1] = static_cast<uint8_t>(code >> 8 | 0xF0); // the top nibble is not part of the code
    }
}

// The arguments follow the index order of wb_gains: red, green beside red, blue, green beside
// blue. Other settings keep their defaults, so the balance is the one step a caller switches on.
transform_pipe_params with_whitebalance(float red, float green_red, float blue, float green_blue)
{
    transform_pipe_params params;
    params.wb_enable = true;
    params.wb_gains[0] = red;
    params.wb_gains[1] = green_red;
    params.wb_gains[2] = blue;
    params.wb_gains[3] = green_blue;
    return params;
}

TEST(PwlTransforms, ToFloatCarriesTheClampedWhiteBalance)
{
    auto state = new_state();
    auto reference = new_state();
    owned_image src("PWL2", 8, 6);
    fill_pwl2(src);
    owned_image dst("RGf0", 8, 6);
    ASSERT_TRUE(run(*state, dst, src, with_whitebalance(9.f, 1.f, 2.f, 0.5f)));
    owned_image expected("RGf0", 8, 6);
    transform_params p;
    p.wb_enable = true;
    // The pipeline call asks for a red gain of 9 and must behave as if 4 had been asked; the other
    // three gains are within range and pass unchanged. The direct call below gets the limited
    // values.
    const float clamped[4] = {4.f, 1.f, 2.f, 0.5f};
    std::copy(std::begin(clamped), std::end(clamped), p.wb_gains);
    ASSERT_TRUE(functions::transform_image(*reference, expected.desc, src.desc, p));
    EXPECT_EQ(dst.bytes, expected.bytes);
}

// Without tone mapping: straight to an 8-bit mosaic through the white-balance tables, then the 8-bit demosaic with
// the balance already done.
std::vector<uint8_t> pwl_through_tables(owned_image& src, const transform_pipe_params& params, float gain_db)
{
    auto state = new_state();
    owned_image mosaic("RGGB", src.desc.width, src.desc.height);
    transform_params p;
    // Takes the gains through the pipeline's own conversion of its parameters, so any limiting is
    // the same in the reference.
    const auto wb = make_whitebalance_params(params);
    p.wb_enable = wb.enable;
    std::copy(std::begin(wb.gains), std::end(wb.gains), p.wb_gains);
    // The decibel gain enters through the tables, together with the white balance, and the same
    // state then runs the conversion that uses them.
    p.wb_tables = get_whitebalance_tables(*state, gain_db, wb);
    EXPECT_TRUE(functions::transform_image(*state, mosaic.desc, src.desc, p));
    auto demosaic_params = params;
    // The mosaic is already balanced. Leaving this on would apply the gains twice, turning a red
    // gain of 1.5 into 2.25.
    demosaic_params.wb_enable = false;
    owned_image out("BGR4", src.desc.width, src.desc.height);
    EXPECT_TRUE(run(*state, out, mosaic, demosaic_params));
    return out.bytes;
}

TEST(PwlTransforms, ToBgraWithoutToneMappingUsesTheTablesWithTheClampedGain)
{
    struct gain_case
    {
        float asked, applied;
    };
    // Pairs the requested gain with the one that must take effect: -3 is raised to 0 and 250 is
    // lowered to 120, while 0 and 6 pass as they are.
    const gain_case gains[] = {{0.f, 0.f}, {6.f, 6.f}, {-3.f, 0.f}, {250.f, 120.f}};
    auto state = new_state();
    owned_image src("PWL2", 8, 6);
    fill_pwl2(src);
    for (const auto& g : gains) {
        auto params = with_whitebalance(1.5f, 1.f, 2.f, 1.f);
        params.pwl_gain_db = g.asked;
        owned_image dst("BGR4", 8, 6);
        ASSERT_TRUE(run(*state, dst, src, params)) << g.asked;
        EXPECT_EQ(dst.bytes, pwl_through_tables(src, params, g.applied)) << g.asked;
    }
}

TEST(PwlTransforms, ToBgraWithToneMappingIgnoresTheGain)
{
    auto state = new_state();
    owned_image src("PWL2", 8, 6);
    fill_pwl2(src);
    transform_pipe_params params;
    params.tonemapping.enable = true;
    params.tonemapping.auto_factors = false;
    owned_image plain("BGR4", 8, 6);
    ASSERT_TRUE(run(*state, plain, src, params));
    params.pwl_gain_db = 20.f;
    owned_image with_gain("BGR4", 8, 6);
    ASSERT_TRUE(run(*state, with_gain, src, params));
    EXPECT_EQ(with_gain.bytes, plain.bytes);
    // The gain of 20 is still set here. The differing output shows that tone mapping really
    // altered the earlier images, so their equality is not that of two untouched conversions.
    params.tonemapping.enable = false;
    owned_image without_tonemapping("BGR4", 8, 6);
    ASSERT_TRUE(run(*state, without_tonemapping, src, params));
    EXPECT_NE(without_tonemapping.bytes, plain.bytes);
}

TEST(PwlTransforms, WithoutTheParameterConversionTheDestinationIsUnchanged)
{
    // Created without apply_transform_options, unlike new_state, so the restricted CPU features in
    // params are the first options this state sees.
    auto state = create_transform_state({1, nullptr, false});
    transform_pipe_params params;
    params.options.cpu_features = pixel_convert::neon::neon_cpu_mask; // the NEON backend alone has no decompanding
    owned_image src("PWL1", 8, 6);
    for (const char* target : {"RGf0", "BGR4"}) {
        for (bool tonemapping : {false, true}) {
            params.tonemapping.enable = tonemapping;
            owned_image dst(target, 8, 6, 77);
            const auto before = dst.bytes;
            tonemapping_result result;
            // A refused conversion must report false and also leave the destination alone, with
            // tone mapping on or off.
            EXPECT_FALSE(transform_pipe(*state, dst.desc, src.desc, params, result)) << target;
            EXPECT_EQ(dst.bytes, before) << target << " " << tonemapping;
        }
    }
}

// --- In place ---

TEST(InPlaceTransforms, MonoWithDefaultsIsUnchanged)
{
    auto state = new_state();
    // A FourCC has four characters, so the trailing space in "Y16 " is part of the name.
    for (const char* name : {"Y800", "Y16 ", "Y10p", "Y12P"}) {
        owned_image image(name, 16, 6, 40);
        const auto before = image.bytes;
        ASSERT_TRUE(run_in_place(*state, image)) << name;
        EXPECT_EQ(image.bytes, before) << name;
    }
}

TEST(InPlaceTransforms, MonoSharpeningReadsACopyAndWritesTheImage)
{
    auto state = new_state();
    auto reference = new_state();
    owned_image image("Y800", 16, 8, 40);
    owned_image expected("Y800", 16, 8);
    // Computed before the in-place call, while the image still holds its unsharpened pixels.
    // Filtering depends on neighbouring pixels, so reading rows that were already overwritten
    // would give different bytes.
    functions::transform_sharpness_denoise(*reference, expected.desc, image.desc, 3, 0);
    ASSERT_NE(expected.bytes, image.bytes);
    transform_pipe_params params;
    params.sharpness = 3;
    ASSERT_TRUE(run_in_place(*state, image, params));
    EXPECT_EQ(image.bytes, expected.bytes);
}

// The flag written stands for two outcomes checked together: the call returns true, and the bytes
// differ from before.
struct packed_mono_case
{
    const char* fourcc;
    int32_t width;
    bool written;
};

// Repacking needs whole groups: 4 pixels for the 10-bit layouts, 2 for the 12-bit ones.
TEST(InPlaceTransforms, PackedMonoIsRepackedOnlyAtItsWidthMultiples)
{
    // Width 16 is a multiple of 4 and width 6 a multiple of 2, so these are written for "Y10p" and
    // "Y12P". Width 6 leaves 2 pixels over in a 10-bit group of 4, and 7 or 3 leave one over in a
    // 12-bit pair, so those calls are refused.
    const packed_mono_case cases[] = {{"Y10p", 16, true}, {"Y10p", 6, false}, {"Y10P", 5, false},
                                      {"Y12P", 6, true},  {"Y12p", 7, false}, {"Y1DP", 3, false}};
    auto state = new_state();
    transform_pipe_params params;
    // A real change is needed here, because with default settings a packed mono image succeeds
    // without being altered.
    params.brightness = 40;
    for (const auto& c : cases) {
        owned_image image(c.fourcc, c.width, 4, 9);
        const auto before = image.bytes;
        EXPECT_EQ(run_in_place(*state, image, params), c.written) << c.fourcc << " " << c.width;
        EXPECT_EQ(image.bytes != before, c.written) << c.fourcc << " " << c.width;
    }
}

TEST(InPlaceTransforms, PackedMonoBrightnessMatchesTheUnpackedImage)
{
    auto state = new_state();
    owned_image image("Y12P", 8, 4, 9);
    owned_image unpacked("Y16 ", 8, 4);
    // Unpacks first, so that both images start from the same samples before each gets the same
    // brightness in its own layout.
    ASSERT_TRUE(functions::transform_image(*state, unpacked.desc, image.desc));
    transform_pipe_params params;
    params.brightness = 64;
    ASSERT_TRUE(run_in_place(*state, unpacked, params));
    ASSERT_TRUE(run_in_place(*state, image, params));
    owned_image after("Y16 ", 8, 4);
    ASSERT_TRUE(functions::transform_image(*state, after.desc, image.desc));
    for (size_t i = 0; i < after.bytes.size(); i += 2) {
        // Joins two little-endian bytes, then drops the low 4 bits, which packing to 12 bits can't
        // keep. Bytes 3F 12 form 0x123F and compare as 0x123.
        const int expected = (unpacked.bytes[i] | unpacked.bytes[i + 1] << 8) >> 4; // 12 bits kept
        EXPECT_EQ((after.bytes[i] | after.bytes[i + 1] << 8) >> 4, expected) << i;
    }
}

TEST(InPlaceTransforms, PackedYuvWithSaturationMatchesTheTwoImageRow)
{
    auto state = new_state();
    auto reference = new_state();
    for (const char* name : {"YUY2", "Y411"}) {
        owned_image image(name, 16, 6, 11);
        // Has to precede run_in_place, which replaces the source pixels that the reference is made
        // from.
        const auto expected = through_yuv8p_with_saturation(*reference, name, image, 0.5f);
        transform_pipe_params params;
        params.saturation = 0.5f;
        ASSERT_TRUE(run_in_place(*state, image, params)) << name;
        EXPECT_EQ(image.bytes, expected) << name;
    }
}

TEST(InPlaceTransforms, Bayer8WithWhiteBalanceOnlyIsBalancedWithoutDemosaic)
{
    auto state = new_state();
    owned_image image("RGGB", 8, 6, 3);
    owned_image expected("RGGB", 8, 6);
    const auto params = with_whitebalance(2.f, 1.f, 0.5f, 1.f);
    ASSERT_TRUE(run(*state, expected, image, params)); // the mosaic passed on as itself, balanced
    // Rules out a pipeline that ignores the gains, since two unbalanced copies would also be equal
    // to each other.
    ASSERT_NE(expected.bytes, image.bytes);
    ASSERT_TRUE(run_in_place(*state, image, params));
    EXPECT_EQ(image.bytes, expected.bytes);
}

// Demosaiced with the call's settings, then mosaicked back into the image's own FourCC.
std::vector<uint8_t> demosaiced_and_back(owned_image& image, const transform_pipe_params& params,
                                         const char* colour_fourcc)
{
    auto state = new_state();
    const auto name = names_of({image.desc.fourcc})[0];
    owned_image source(name.c_str(), image.desc.width, image.desc.height); // the demosaic may balance its source
    source.bytes = image.bytes;
    // Assigning the vector may move its storage, so the descriptor is rebuilt over the current
    // data pointer; the old one could refer to freed memory.
    source.desc = img::allocate_image(img::img_type_of(image.desc), source.bytes.data());
    owned_image colour(colour_fourcc, image.desc.width, image.desc.height);
    EXPECT_TRUE(run(*state, colour, source, params));
    owned_image back(name.c_str(), image.desc.width, image.desc.height);
    // No parameters are passed on the way back: balance and colour settings were applied by the
    // first call and must not be applied again.
    EXPECT_TRUE(functions::transform_image(*state, back.desc, colour.desc));
    return back.bytes;
}

TEST(InPlaceTransforms, Bayer8WithHueIsDemosaicedAdjustedAndMosaickedBack)
{
    auto state = new_state();
    owned_image image("RGGB", 8, 6, 3);
    transform_pipe_params params;
    // The hue is what forces the demosaic; with white balance alone an 8-bit mosaic is balanced
    // directly, as the test above shows.
    params.hue = 0.2f;
    params.wb_enable = true;
    params.wb_gains[2] = 1.5f;
    const auto expected = demosaiced_and_back(image, params, "BGR3");
    ASSERT_NE(expected, image.bytes);
    ASSERT_TRUE(run_in_place(*state, image, params));
    EXPECT_EQ(image.bytes, expected);
}

// Gamma sends the demosaic through "YU8p"; its mosaic is the one the planar image gives directly.
TEST(InPlaceTransforms, Bayer8WithGammaMatchesThePlanarRoute)
{
    auto state = new_state();
    auto reference = new_state();
    owned_image image("GRBG", 8, 6, 3);
    transform_pipe_params params;
    params.gamma = 2.f;
    owned_image planar("YU8p", 8, 6);
    // Calls the demosaic step directly to stop at the planar image, which a complete pipeline call
    // would not expose. The mosaic is then made from it without a further colour format in
    // between.
    ASSERT_TRUE(impl::transform_helper::transform_by_to_out(*reference, planar.desc, image.desc, params));
    owned_image expected("GRBG", 8, 6);
    ASSERT_TRUE(functions::transform_image(*reference, expected.desc, planar.desc));
    ASSERT_TRUE(run_in_place(*state, image, params));
    EXPECT_EQ(image.bytes, expected.bytes);
}

TEST(InPlaceTransforms, Bayer12AlwaysGoesThroughRgb64)
{
    auto state = new_state();
    owned_image image("BG12", 8, 6, 3);
    // Starts at 1 to visit the high byte of each little-endian sample. Clearing its top nibble
    // limits the sample to 4095: bytes AB CD become AB 0D, which is 3499.
    for (size_t i = 1; i < image.bytes.size(); i += 2)
        image.bytes[i] &= 0x0F; // 12-bit samples
    // Default parameters are enough: the trip through "RGB6" happens even with no adjustment
    // requested, so the image changes where an 8-bit or mono one might not.
    const auto expected = demosaiced_and_back(image, {}, "RGB6");
    ASSERT_NE(expected, image.bytes);
    ASSERT_TRUE(run_in_place(*state, image));
    EXPECT_EQ(image.bytes, expected);
}

TEST(InPlaceTransforms, Bayer16WithoutColourProcessingIsBalancedInPlace)
{
    auto state = new_state();
    owned_image image("RG16", 8, 6, 3);
    owned_image expected("RG16", 8, 6);
    const auto params = with_whitebalance(1.f, 1.f, 2.f, 1.f);
    ASSERT_TRUE(run(*state, expected, image, params));
    ASSERT_TRUE(run_in_place(*state, image, params));
    EXPECT_EQ(image.bytes, expected.bytes);
}

// Describes a call that must return false. The sizes are odd or tiny, and the balance and hue
// select how far the chain gets before it stops.
struct unchanged_case
{
    const char* fourcc;
    int32_t width, height;
    bool white_balance;
    float hue;
};

// Where the demosaic or the way back finds no conversion, nothing reaches the image: neither stale scratch nor a
// balance done before the step that failed.
TEST(InPlaceTransforms, AChainThatStopsLeavesTheImageUnchanged)
{
    const unchanged_case cases[] = {{"BG12", 7, 5, false, 0.f}, {"BG12", 7, 5, true, 0.2f},
                                    {"RG16", 7, 5, true, 0.2f}, {"BGCP", 3, 3, false, 0.f},
                                    {"RGGB", 1, 1, false, 0.2f}, {"RGGB", 1, 1, true, 0.2f}};
    // Shared by the cases, so scratch memory left by one is there to leak into the next if a
    // failed chain still copied its output.
    auto state = new_state();
    for (const auto& c : cases) {
        owned_image image(c.fourcc, c.width, c.height, 21);
        const auto before = image.bytes;
        transform_pipe_params params;
        params.wb_enable = c.white_balance;
        // Set in each case but used only where wb_enable is true. A red gain of 3 would then show
        // if the balance reached the image before a later step failed.
        params.wb_gains[0] = 3.f;
        params.hue = c.hue;
        EXPECT_FALSE(run_in_place(*state, image, params)) << c.fourcc;
        EXPECT_EQ(image.bytes, before) << c.fourcc << " " << c.width << "x" << c.height;
    }
}

// Every step switched on, at widths whose images are no multiple of the arena's granularity: each route still
// writes its image, so every scratch take fitted what its row reserved.
transform_pipe_params every_step(bool tonemapping)
{
    // Raising a single green gain makes the balance visible, and the automatic tone-mapping
    // factors stay off so the settings are fixed by the caller.
    auto params = with_whitebalance(1.f, 1.5f, 1.f, 1.f);
    params.bayer_inplace_filter = true;
    params.tonemapping.enable = tonemapping;
    params.tonemapping.auto_factors = false;
    params.sharpness = 4;
    params.denoise = 2;
    params.gamma = 0.8f;
    params.saturation = 1.2f;
    params.pwl_gain_db = 3.f;
    return params;
}

TEST(EveryStep, TwoImageRoutesFitTheirScratch)
{
    const std::pair<const char*, const char*> routes[] = {
        {"PWL1", "BGR4"}, {"PWL2", "BGR4"}, {"PWL3", "BGR4"}, {"YUY2", "YUY2"}, {"Y411", "Y411"}, {"Y412", "Y412"}};
    for (bool tonemapping : {false, true}) {
        // One state serves the routes of a pass, so its scratch memory is reused across formats
        // with different needs; the next pass starts afresh.
        auto state = new_state();
        for (const auto& [src_name, dst_name] : routes) {
            owned_image src(src_name, 20, 6, 5);
            owned_image dst(dst_name, 20, 6, 99);
            const auto before = dst.bytes;
            ASSERT_TRUE(run(*state, dst, src, every_step(tonemapping))) << src_name;
            EXPECT_NE(dst.bytes, before) << src_name << " -> " << dst_name << " " << tonemapping;
        }
    }
}

TEST(EveryStep, InPlaceRoutesFitTheirScratch)
{
    // These share width 20, a multiple of both 4 and 2, so "Y10p" and "Y12P" can be repacked
    // instead of being refused.
    const char* formats[] = {"RGGB", "BA81", "BG12", "RG16", "GBCP", "BGAP", "Y800", "Y16 ", "Y10p", "Y12P", "YUY2",
                             "Y411"};
    for (bool tonemapping : {false, true}) {
        auto state = new_state();
        for (const char* name : formats) {
            owned_image image(name, 20, 6, 5);
            const auto before = image.bytes;
            ASSERT_TRUE(run_in_place(*state, image, every_step(tonemapping))) << name;
            EXPECT_NE(image.bytes, before) << name << " " << tonemapping;
        }
    }
}

// One cache serves both overloads: each change between them, or of the image type, is one table lookup.
TEST(InPlaceTransforms, ShareTheSelectionCacheWithTheTwoImageCalls)
{
    // The counter starts at 0 and grows when the cached selection can't be reused. Repeating a
    // call leaves it alone, and changing overload adds one, even on returning to the in-place call
    // made earlier: 1, 2, then 3.
    auto state = new_state();
    owned_image image("YUY2", 16, 6);
    owned_image other("YUY2", 16, 6);
    ASSERT_TRUE(run_in_place(*state, image));
    ASSERT_TRUE(run_in_place(*state, image));
    EXPECT_EQ(state->counters.table_lookups, 1);
    ASSERT_TRUE(run(*state, other, image));
    ASSERT_TRUE(run(*state, other, image));
    EXPECT_EQ(state->counters.table_lookups, 2);
    ASSERT_TRUE(run_in_place(*state, image));
    EXPECT_EQ(state->counters.table_lookups, 3);
    // Asks for the selection the last call already made, with the same image type and default
    // options, so the count must stay at 3.
    EXPECT_NE(find_inplace_transform(*state, image.desc, {}), nullptr);
    EXPECT_EQ(state->counters.table_lookups, 3);
}

} // namespace
