/*
 * Checks, mostly against numbers worked out by hand, how white balance, brightness and contrast,
 * and saturation and hue change an image in place, and how the coefficient functions for them and
 * for the demosaic matrices scale, limit and fill their results. The first tests put known samples
 * into a small image, call one kernel and read the samples back. A later one fetches kernels from
 * the portable and NEON backend tables and compares two runs on equal input. The coefficient tests
 * need no image: they build a parameter struct and compare the returned weights, often exactly,
 * with a second call whose parameters must mean the same.
 */
#include "conversion_test_support.h"

#include <pixel_convert/colour_coefficients.h>
#include <pixel_convert/neon/neon_registry.h>
#include <pixel_convert/portable/colour_adjustment.h>
#include <pixel_convert/portable/portable_registry.h>

#include <img/img_descriptor.h>
#include <img/img_type.h>
#include <img/portable_math.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace pixel_convert;
using namespace pixel_convert::portable;
using pixel_convert_test::fourcc;
using pixel_convert_test::test_image;
using pixel_convert_test::whitebalance;

// A planar image in its own tightly packed block.
struct planar_image
{
    // The plane pointers in the descriptor lead into this block, so it must not be resized after
    // construction, and a copied struct would still describe the block of its source.
    std::vector<uint8_t> bytes;
    img::img_descriptor image;

    planar_image(std::string_view name, int32_t width, int32_t height)
    {
        // The type supplies the total size over all planes, so the block has to be sized from it
        // before its address goes to the descriptor.
        const img::img_type type(fourcc(name), width, height);
        bytes.assign(static_cast<size_t>(type.size), 0);
        image = img::allocate_image(type, bytes.data());
    }
    // Offsets use the plane's own pitch, since planes may differ in it. Nothing checks the bounds,
    // and the returned reference serves for both setting and reading a sample.
    uint8_t& u8(int plane, int32_t x, int32_t y) { return image.planes[plane].data[y * image.planes[plane].pitch + x]; }
    // The pitch counts bytes while x counts samples, hence the 2 * x. Copying through memcpy
    // avoids reading a uint16_t through a byte pointer that may not be aligned for it.
    uint16_t u16(int plane, int32_t x, int32_t y) const
    {
        uint16_t v;
        std::memcpy(&v, image.planes[plane].data + y * image.planes[plane].pitch + 2 * x, 2);
        return v;
    }
    void set_u16(int plane, int32_t x, int32_t y, uint16_t v)
    {
        std::memcpy(image.planes[plane].data + y * image.planes[plane].pitch + 2 * x, &v, 2);
    }
};

// A gain is held in one byte with 64 standing for 1, so 4 would need 256 and is held at 255. That
// is why 40 becomes 10200 >> 6 = 159 and not 160, while 200 goes past the byte range and stops at
// 255.
TEST(WhiteBalance, GainFourSaturatesAtTheLargestByte)
{
    test_image image("RGGB", 2, 1);
    image.row(0)[0] = 200;
    image.row(0)[1] = 40;
    whitebalance_bayer8(image.descriptor(), whitebalance(true, 4.f, 4.f, 4.f, 4.f));
    EXPECT_EQ(image.row(0)[0], 255);
    EXPECT_EQ(image.row(0)[1], 159); // (40 x 255) >> 6
    EXPECT_TRUE(image.guard_intact());
}

// Gains red 2, green-on-red 1.5, blue 0.5, green-on-blue 0.25 on samples of 64 leave each site's gain byte.
struct site_case
{
    // The four characters select the Bayer phase; the two pairs are the expected bytes at even and
    // odd columns of an even and an odd row.
    const char* fourcc;
    uint8_t even_row[2];
    uint8_t odd_row[2];
};

class WhiteBalanceSites : public ::testing::TestWithParam<site_case> {};

TEST_P(WhiteBalanceSites, EachSiteTakesItsGainAndOddEdgesTakeTheEvenOnes)
{
    const auto& c = GetParam();
    test_image image(c.fourcc, 3, 3);
    for (int y = 0; y < 3; ++y)
        std::memset(image.row(y), 64, 3);
    whitebalance_bayer8(image.descriptor(), whitebalance(true, 2.f, 1.5f, 0.5f, 0.25f));
    const uint8_t expected[3][3] = {{c.even_row[0], c.even_row[1], c.even_row[0]},
                                    {c.odd_row[0], c.odd_row[1], c.odd_row[0]},
                                    {c.even_row[0], c.even_row[1], c.even_row[0]}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.row(y)[x], expected[y][x]) << x << "," << y;
    EXPECT_TRUE(image.guard_intact());
}

// The phases are the four arrangements of the same gains. For BA81 the even row starts with blue
// (32) and green on blue (16), and the odd row holds green on red (96) and red (128); the others
// swap columns, rows or both.
INSTANTIATE_TEST_SUITE_P(Phases, WhiteBalanceSites,
                         ::testing::Values(site_case{"BA81", {32, 16}, {96, 128}},
                                           site_case{"RGGB", {128, 96}, {16, 32}},
                                           site_case{"GRBG", {96, 128}, {32, 16}},
                                           site_case{"GBRG", {16, 32}, {128, 96}}));

// A gain of 3 would turn 100 into 255 and 1000 into 3000, so an unchanged sample proves that the
// kernel did nothing. The first two cases switch white balance off on a Bayer image; the third
// leaves it on but passes a mono format.
TEST(WhiteBalance, DisabledOrForeignFormatLeavesTheImage)
{
    test_image bayer8("BA81", 4, 2);
    std::memset(bayer8.row(0), 100, 4);
    whitebalance_bayer8(bayer8.descriptor(), whitebalance(false, 3.f, 3.f, 3.f, 3.f));
    EXPECT_EQ(bayer8.row(0)[0], 100);

    test_image bayer16("BG16", 4, 2);
    bayer16.set_u16(0, 0, 0, 1000);
    whitebalance_bayer16(bayer16.descriptor(), whitebalance(false, 3.f, 3.f, 3.f, 3.f));
    EXPECT_EQ(bayer16.u16(0, 0), 1000);

    test_image mono("Y800", 4, 2);
    std::memset(mono.row(0), 100, 4);
    whitebalance_bayer8(mono.descriptor(), whitebalance(true, 3.f, 3.f, 3.f, 3.f));
    EXPECT_EQ(mono.row(0)[0], 100);
}

TEST(WhiteBalance, SixteenBitSamplesSaturateAtFullScale)
{
    test_image image("RG16", 2, 1);
    image.set_u16(0, 0, 0, 60000);
    image.set_u16(1, 0, 0, 1000);
    whitebalance_bayer16(image.descriptor(), whitebalance(true, 2.f, 1.5f, 1.f, 1.f));
    EXPECT_EQ(image.u16(0, 0), 65535);
    EXPECT_EQ(image.u16(1, 0), 1500);
}

TEST(WhiteBalance, FloatGainsAreNotClampedAndSamplesHaveNoLowerLimit)
{
    std::vector<float> samples = {0.3f, -0.25f, 0.2f, 0.9f};
    // The descriptor works directly on the vector's memory: two rows of two 4-byte floats, so the
    // pitch is 8 and the size 16. The results therefore appear in samples without copying back.
    auto image = img::make_img_descriptor(fourcc("RGf0"), 2, 2, 16, 0, reinterpret_cast<uint8_t*>(samples.data()), 8);
    whitebalance_bayer_float(image, whitebalance(true, 5.f, 2.f, 0.5f, 1.f));
    EXPECT_FLOAT_EQ(samples[0], 1.f);  // 0.3 x 5 limited to 1
    EXPECT_FLOAT_EQ(samples[1], -0.5f);
    EXPECT_FLOAT_EQ(samples[2], 0.2f); // green on blue rows, gain 1
    EXPECT_FLOAT_EQ(samples[3], 0.45f);
}

TEST(BrightnessContrast, CoefficientsPivotAroundTheMiddle)
{
    const struct
    {
        float brightness, contrast, gain, offset;
    } cases[] = {{0.f, 1.f, 2.f, -0.5f}, {0.f, 5.f, 3.f, -1.f}, {0.25f, 0.f, 1.f, 0.25f},
                 {0.f, -2.f, 0.f, 0.5f}, {-3.f, -1.f, 0.5f, -0.75f}};
    for (const auto& c : cases) {
        const auto bc = brightness_contrast_coeffs(c.brightness, c.contrast);
        EXPECT_FLOAT_EQ(bc.gain, c.gain) << c.brightness << " " << c.contrast;
        EXPECT_FLOAT_EQ(bc.offset, c.offset) << c.brightness << " " << c.contrast;
    }
}

// Contrast 1 means gain 2 and offset -0.5, which is -128 on the 8-bit scale: 250 gives 500 - 128 =
// 372 and stops at 255. The chroma sample starts at 100 like the luma one, so it would become 72
// too if the kernel touched its plane.
TEST(BrightnessContrast, EightBitLumaOnly)
{
    planar_image yuv("YU8p", 2, 1);
    yuv.u8(0, 0, 0) = 100, yuv.u8(0, 1, 0) = 250, yuv.u8(1, 0, 0) = 100;
    adjustment_params p;
    p.contrast = 1.f;
    brightness_contrast_8(yuv.image, p);
    EXPECT_EQ(yuv.u8(0, 0, 0), 72); // -128 + 200
    EXPECT_EQ(yuv.u8(0, 1, 0), 255);
    EXPECT_EQ(yuv.u8(1, 0, 0), 100);

    test_image mono("Y800", 3, 1);
    mono.row(0)[0] = 0, mono.row(0)[1] = 77, mono.row(0)[2] = 255;
    // At the lowest contrast the gain is 0 and just the offset 0.5 x 256 = 128 remains, so black,
    // 77 and white all end at the same grey.
    p.contrast = -2.f;
    brightness_contrast_8(mono.descriptor(), p);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(mono.row(0)[x], 128);
}

// 0.5 x 65536 = 32768, and adding 1000 gives the exact 33768; a scale of 65535 would put the
// offset at 32767.5. The second sample reaches 72768 and must saturate, not wrap.
TEST(BrightnessContrast, SixteenBitOffsetScalesByTwoToTheSixteen)
{
    test_image mono("Y16 ", 2, 1);
    mono.set_u16(0, 0, 0, 1000);
    mono.set_u16(1, 0, 0, 40000);
    adjustment_params p;
    p.brightness = 0.5f;
    brightness_contrast_16(mono.descriptor(), p);
    EXPECT_EQ(mono.u16(0, 0), 33768);
    EXPECT_EQ(mono.u16(1, 0), 65535);
}

// Hue 0.5 is an angle of pi / 2 in rotation_of, which makes p 0, q 1 and the constant r 0. Each
// chroma value is then replaced by the other one, with no sign change around the centre: 30 and
// 200 trade places, and so do the extremes 255 and 0. Luma keeps its 50.
TEST(SaturationHue, HalfTurnSwapsTheChromaPlanes)
{
    planar_image yuv("YU8p", 2, 2);
    yuv.u8(0, 0, 0) = 50, yuv.u8(1, 0, 0) = 30, yuv.u8(2, 0, 0) = 200;
    yuv.u8(1, 1, 1) = 255, yuv.u8(2, 1, 1) = 0;
    adjustment_params p;
    p.hue = 0.5f;
    saturation_hue_8(yuv.image, p);
    EXPECT_EQ(yuv.u8(0, 0, 0), 50);
    EXPECT_EQ(yuv.u8(1, 0, 0), 200);
    EXPECT_EQ(yuv.u8(2, 0, 0), 30);
    EXPECT_EQ(yuv.u8(1, 1, 1), 0);
    EXPECT_EQ(yuv.u8(2, 1, 1), 255);
}

// Saturation 0 removes both chroma terms and leaves the centre, 128. Saturation 2 doubles the
// distance from the centre in 16 bits: 40000 lies 7232 above 32768 and moves to 47232, while 30000
// lies 2768 below it and moves to 27232.
TEST(SaturationHue, SaturationScalesChromaAroundTheCentre)
{
    planar_image yuv8("YU8p", 1, 1);
    yuv8.u8(1, 0, 0) = 160, yuv8.u8(2, 0, 0) = 96;
    adjustment_params p;
    p.saturation = 0.f;
    saturation_hue_8(yuv8.image, p);
    EXPECT_EQ(yuv8.u8(1, 0, 0), 128);
    EXPECT_EQ(yuv8.u8(2, 0, 0), 128);

    planar_image yuv16("YUGp", 1, 1);
    yuv16.set_u16(1, 0, 0, 40000);
    yuv16.set_u16(2, 0, 0, 30000);
    p.saturation = 2.f;
    saturation_hue_16(yuv16.image, p);
    EXPECT_EQ(yuv16.u16(1, 0, 0), 47232); // -32768 + 80000
    EXPECT_EQ(yuv16.u16(2, 0, 0), 27232);
}

// An entry is stored as a whole number of 64ths: 1.40625 x 64 = 90. Fractions are dropped toward
// zero, so 0.999 (63.94) becomes 63 and -0.99 (-63.36) becomes -63. The low end is -64, where -7
// is held, and the high end is 255, which 3.98 already reaches.
TEST(EdgeMatrixCoeffs, SixFractionBitsWithLimits)
{
    transform_params p;
    const float in[9] = {1.40625f, -0.203125f, -1.f, -7.f, 3.98f, 10.f, 0.999f, -0.99f, 0.f};
    const int16_t expected[9] = {90, -13, -64, -64, 255, 255, 63, -63, 0};
    std::memcpy(p.color_matrix, in, sizeof in);
    p.use_color_matrix = true;
    const auto m = edge_matrix_coeffs(p);
    EXPECT_TRUE(m.use_color_matrix);
    EXPECT_FALSE(m.smooth_green);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m.coeffs[i], expected[i]) << i;
}

// A site record holds six weights for each of three output channels, at 0, 6 and 12, and then one
// constant per channel at 18 to 20. Luma has no constant, while chroma is centred on half the full
// scale: 127.5 for 255 and 32767.5 for 65535. The luma weight is the same for both scales, so the
// weights themselves do not depend on max_value.
TEST(BayerMatrixCoeffs, NeutralLumaChromaForm)
{
    for (const char* name : {"YU8p", "I420", "Y16 "}) {
        const float max_value = std::string_view(name) == "Y16 " ? 65535.f : 255.f;
        const auto block = bayer_matrix_coeffs(transform_params{}, fourcc(name), max_value);
        for (int k = 0; k < site_kind_count; ++k) {
            const float* record = block.data() + k * site_record_floats;
            EXPECT_FLOAT_EQ(record[18], 0.f) << name;
            EXPECT_FLOAT_EQ(record[19], 0.5f * max_value) << name;
            EXPECT_FLOAT_EQ(record[20], 0.5f * max_value) << name;
        }
        EXPECT_NEAR(block[3 * site_record_floats], 0.678f, 1e-6f) << name; // luma weight of S0 at a red site
    }
}

TEST(BayerMatrixCoeffs, NeutralColourFormIsNearlyTheIdentity)
{
    const auto block = bayer_matrix_coeffs(transform_params{}, fourcc("BGR3"), 255.f);
    // At a red site S0 weighs red by 16/16 through the red row of the nearly-identity matrix.
    const float* red_site = block.data() + 3 * site_record_floats;
    EXPECT_NEAR(red_site[0], 1.0008f, 1e-3f);
    for (int k = 0; k < site_kind_count; ++k) {
        const float* record = block.data() + k * site_record_floats;
        // Each of the three output channels must have almost no constant, and its weights,
        // multiplied by how many samples each sum covers, must add up to about 1.
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(record[18 + j], 0.f, 1e-3f);
            float sum = 0; // a flat image keeps its level: S0..S5 count 1, 2, 2, 2, 4, 2 samples
            const int counts[6] = {1, 2, 2, 2, 4, 2};
            for (int i = 0; i < 6; ++i)
                sum += record[6 * j + i] * counts[i];
            EXPECT_NEAR(sum, 1.f, 0.01f) << k << " " << j;
        }
    }
}

// Two different gains tell the sources apart: had the weight taken the gain at index 1 it would
// triple, but it must double through index 3.
TEST(BayerMatrixCoeffs, WhiteBalanceUsesTheGreenOnBlueGain)
{
    transform_params p;
    p.wb_gains[1] = 3.f; // green on red rows: not used
    p.wb_gains[3] = 2.f;
    const auto neutral = bayer_matrix_coeffs(transform_params{}, fourcc("YU8p"), 255.f);
    const auto block = bayer_matrix_coeffs(p, fourcc("YU8p"), 255.f);
    // At a blue site, S1 is green only: its luma weight doubles.
    EXPECT_FLOAT_EQ(block[1], 2.f * neutral[1]);
}

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// A parameter that is not finite against the finite value it must act as: a NaN as the neutral value, an
// infinity as the end of the range its kernel clamps to (for hue, the half turn the pipeline clamps to).
struct non_finite_case
{
    const char* parameter;
    std::vector<const char*> fourccs;
    // The pointer to member picks which resolver of a backend table to call, so one loop can drive
    // three kinds of kernel.
    adjustment_resolver conversion_backend_table::*slot;
    // A function returning a reference is used because a pointer to data member cannot name a
    // single array element such as wb_gains[0].
    float& (*field)(adjustment_params&);
    float value;
    float acts_as;
};

// Every parameter a kernel reads set to a value that gives it work, then the one under test to `v`.
adjustment_params with_parameter(float& (*field)(adjustment_params&), float v)
{
    adjustment_params p;
    p.wb_enable = true;
    p.wb_gains[1] = 2.f;
    p.wb_gains[2] = 0.5f;
    p.brightness = 0.25f;
    p.contrast = 0.5f;
    p.saturation = 1.5f;
    p.hue = 0.25f;
    // This must stay the last assignment, or one of the values above could overwrite the parameter
    // under test.
    field(p) = v;
    return p;
}

// Run under the sanitizer build, this also shows that no coefficient reaches an undefined conversion.
TEST(AdjustmentKernels, NonFiniteParametersActAsNeutralOrClampedValuesOnBothBackends)
{
    using field = float& (*)(adjustment_params&);
    const field gain = [](adjustment_params& p) -> float& { return p.wb_gains[0]; };
    const field brightness = [](adjustment_params& p) -> float& { return p.brightness; };
    const field contrast = [](adjustment_params& p) -> float& { return p.contrast; };
    const field saturation = [](adjustment_params& p) -> float& { return p.saturation; };
    const field hue = [](adjustment_params& p) -> float& { return p.hue; };
    using table = conversion_backend_table;
    const std::vector<const char*> bayer = {"RGGB", "BG16"}, luma = {"Y800", "Y16 ", "YU8p", "YUGp"},
                                   chroma = {"YU8p", "YUGp"};
    // Each parameter appears with NaN, plus infinity and minus infinity. For example, an infinite
    // gain must act as 4 and a minus infinite one as 0, while a NaN gain must act as 1 and so
    // leave the samples at its sites alone.
    const non_finite_case cases[] = {
        {"gain", bayer, &table::find_whitebalance, gain, nan, 1.f},
        {"gain", bayer, &table::find_whitebalance, gain, inf, 4.f},
        {"gain", bayer, &table::find_whitebalance, gain, -inf, 0.f},
        {"brightness", luma, &table::find_brightness_contrast, brightness, nan, 0.f},
        {"brightness", luma, &table::find_brightness_contrast, brightness, inf, 1.f},
        {"brightness", luma, &table::find_brightness_contrast, brightness, -inf, -1.f},
        {"contrast", luma, &table::find_brightness_contrast, contrast, nan, 0.f},
        {"contrast", luma, &table::find_brightness_contrast, contrast, inf, 2.f},
        {"contrast", luma, &table::find_brightness_contrast, contrast, -inf, -2.f},
        {"saturation", chroma, &table::find_saturation_hue, saturation, nan, 1.f},
        {"saturation", chroma, &table::find_saturation_hue, saturation, inf, 3.99999f},
        {"saturation", chroma, &table::find_saturation_hue, saturation, -inf, 0.f},
        {"hue", chroma, &table::find_saturation_hue, hue, nan, 0.f},
        {"hue", chroma, &table::find_saturation_hue, hue, inf, 1.f},
        {"hue", chroma, &table::find_saturation_hue, hue, -inf, -1.f},
    };
    const conversion_backend_table backends[] = {get_portable_backend_table(), neon::get_neon_backend_table()};
    for (const auto& c : cases)
        for (const char* name : c.fourccs)
            for (const auto& backend : backends) {
                SCOPED_TRACE(std::string(c.parameter) + " " + std::to_string(c.value) + " on " + name + ", mask " +
                             std::to_string(backend.cpu_mask));
                // Both images have the same format and size, so their blocks can be compared byte
                // by byte. A width of 40 is no multiple of 16, so a loop over 16 samples at a time
                // would leave a remainder of 8, and the remainder must follow the same rule.
                planar_image given(name, 40, 3), expected(name, 40, 3);
                // The same varied bytes go into both blocks; padding and planes that a kernel
                // leaves alone therefore cannot cause a difference by themselves.
                for (size_t i = 0; i < given.bytes.size(); ++i)
                    given.bytes[i] = expected.bytes[i] = static_cast<uint8_t>(i * 37 + i / 7);
                const auto kernel = (backend.*c.slot)(img::img_type_of(given.image));
                // A fatal assertion is needed since the next step calls through this pointer.
                ASSERT_NE(kernel, nullptr);
                kernel(given.image, with_parameter(c.field, c.value));
                // The reference comes from the same kernel with the finite value, so backends are
                // not compared with each other and may round differently.
                kernel(expected.image, with_parameter(c.field, c.acts_as));
                EXPECT_EQ(given.bytes, expected.bytes);
            }
}

TEST(BayerMatrixCoeffs, ANotANumberIsTheNeutralValue)
{
    // The comparison below is exact, and a NaN is unequal even to itself, so a single NaN that
    // slipped into the block would fail the test.
    const auto neutral = bayer_matrix_coeffs(transform_params{}, fourcc("BGR4"), 255.f);
    const std::pair<const char*, void (*)(transform_params&)> cases[] = {
        {"saturation", [](transform_params& p) { p.saturation = nan; }},
        {"hue", [](transform_params& p) { p.hue = nan; }},
        {"brightness", [](transform_params& p) { p.brightness = nan; }},
        {"contrast", [](transform_params& p) { p.contrast = nan; }},
    };
    for (const auto& [what, set] : cases) {
        transform_params p;
        set(p);
        EXPECT_EQ(bayer_matrix_coeffs(p, fourcc("BGR4"), 255.f), neutral) << what;
    }
}

constexpr float largest = std::numeric_limits<float>::max();

// The rotation as the pipeline defines it, for hues and saturations used as given.
hue_rotation rotation_of(float saturation, float hue)
{
    // The product is formed in float on purpose: hue 1.08e38 gives about 3.39e38, still below the
    // largest float of about 3.40e38, while 1.09e38 overflows to infinity. Callers must pass a hue
    // whose angle is finite.
    const float theta = hue * 3.1415927f;
    hue_rotation h;
    h.p = img::math::cos(theta) * saturation;
    h.q = img::math::sin(theta) * saturation;
    // This constant keeps the chroma centre fixed, as 0.5 x p + 0.5 x q + r = 0.5. For p = 2 and q
    // = 0 it is -0.5.
    h.r = 0.5f - (h.q + h.p) * 0.5f;
    return h;
}

// Every hue whose angle is a float keeps it, however many turns it makes; one whose angle overflows (beyond about
// 1.08e38) turns the half turn of its sign, as an infinite one does, and a NaN none. The saturation scales as given
// up to plus or minus 10^12 and is held there.
TEST(HueRotationCoeffs, FiniteAnglesAreUsedAsGivenAndOverflowingOnesTurnHalfATurn)
{
    struct
    {
        float saturation, hue, acts_as_saturation, acts_as_hue;
    } const cases[] = {
        {1.f, 0.25f, 1.f, 0.25f},         {2.5f, -2.5f, 2.5f, -2.5f},         {1.f, 1e30f, 1.f, 1e30f},
        {1.f, -1e30f, 1.f, -1e30f},       {1.f, 1e38f, 1.f, 1e38f},           {1.f, -1.08e38f, 1.f, -1.08e38f},
        {1.f, 1.09e38f, 1.f, 1.f},        {1.f, -1.09e38f, 1.f, -1.f},        {1.f, largest, 1.f, 1.f},
        {1.f, -largest, 1.f, -1.f},       {1.f, inf, 1.f, 1.f},               {1.f, -inf, 1.f, -1.f},
        {1.f, nan, 1.f, 0.f},             {1e12f, 0.25f, 1e12f, 0.25f},       {-1e12f, 0.25f, -1e12f, 0.25f},
        {9.9e11f, 1e38f, 9.9e11f, 1e38f}, {1e13f, 0.25f, 1e12f, 0.25f},       {largest, 0.25f, 1e12f, 0.25f},
        {inf, 0.25f, 1e12f, 0.25f},       {-largest, 0.25f, -1e12f, 0.25f},   {-inf, largest, -1e12f, 1.f},
        {nan, 0.25f, 1.f, 0.25f},
    };
    // The results are compared without tolerance, so rotation_of has to round exactly as
    // hue_rotation_coeffs does; changing the order of its operations can break the test for large
    // values.
    for (const auto& c : cases) {
        const auto h = hue_rotation_coeffs(c.saturation, c.hue);
        const auto expected = rotation_of(c.acts_as_saturation, c.acts_as_hue);
        EXPECT_EQ(h.p, expected.p) << c.saturation << " " << c.hue;
        EXPECT_EQ(h.q, expected.q) << c.saturation << " " << c.hue;
        EXPECT_EQ(h.r, expected.r) << c.saturation << " " << c.hue;
    }
}

// A diagonal entry of the colour matrix acts as a white-balance gain, which the weights take as given: so entries up
// to plus or minus 10^12 are used as given, larger ones held there and a NaN counts as 0. The edge demosaic's fixed
// point holds the same entries at the ends of its own range.
TEST(BayerMatrixCoeffs, ColourMatrixEntriesAreUsedAsGivenUpToTheirLimit)
{
    const std::pair<float, float> entries[] = {
        {3.5f, 3.5f},       {-2.f, -2.f},       {1e11f, 1e11f}, {1e12f, 1e12f},       {-1e12f, -1e12f},
        {1e13f, 1e12f},     {largest, 1e12f},   {inf, 1e12f},   {-largest, -1e12f}, {-inf, -1e12f},
        {nan, 0.f},
    };
    // Entries 0, 4 and 8 scale red, green and blue. Green pairs with gain 3 because the weights
    // take their green gain from there and ignore gain 1.
    const std::pair<int, int> diagonal_gains[] = {{0, 0}, {4, 3}, {8, 2}}; // entry, white-balance gain
    for (const char* name : {"BGR4", "I420"})
        for (const auto& [entry, gain] : diagonal_gains)
            for (const auto& [given, acts_as] : entries) {
                transform_params by_matrix;
                by_matrix.use_color_matrix = true;
                // Starting from zeros and then an identity diagonal makes the entry under test the
                // sole departure from a neutral matrix, which is what a single changed gain
                // expresses on the other side.
                std::fill(std::begin(by_matrix.color_matrix), std::end(by_matrix.color_matrix), 0.f);
                by_matrix.color_matrix[0] = by_matrix.color_matrix[4] = by_matrix.color_matrix[8] = 1.f;
                by_matrix.color_matrix[entry] = given;
                transform_params by_gain;
                by_gain.wb_gains[gain] = acts_as;
                EXPECT_EQ(bayer_matrix_coeffs(by_matrix, fourcc(name), 255.f),
                          bayer_matrix_coeffs(by_gain, fourcc(name), 255.f))
                    << name << ", entry " << entry << " " << given;

                // The edge matrix gets the raw and the held entry, and both must give the same
                // coefficients: 1e13 and 1e12 both end at its upper limit, and a NaN and 0 both
                // give 0.
                transform_params held = by_matrix;
                held.color_matrix[entry] = acts_as;
                EXPECT_EQ(edge_matrix_coeffs(by_matrix).coeffs, edge_matrix_coeffs(held).coeffs)
                    << entry << " " << given;
            }
}

// With every unbounded value at its limit no weight, constant or channel sum of the matrix demosaic is infinite,
// so no sum of products of the largest samples (four of 65535 in S4) can be infinity - infinity.
TEST(BayerMatrixCoeffs, AtTheLimitsNoChannelSumOverflows)
{
    for (const float sign : {1.f, -1.f})
        for (const float saturation : {1e12f, -1e12f})
            for (const char* name : {"BGR4", "RGB6", "I420", "YUGp"}) {
                transform_params p;
                p.use_color_matrix = true;
                for (int i = 0; i < 9; ++i)
                    p.color_matrix[i] = (i % 2 == 0 ? sign : -sign) * 1e12f;
                std::fill(std::begin(p.wb_gains), std::end(p.wb_gains), img_filter::transform::max_whitebalance_gain);
                p.saturation = saturation;
                p.hue = 0.3f;
                p.contrast = 2.f;
                p.brightness = -1.f;
                const auto block = bayer_matrix_coeffs(p, fourcc(name), 65535.f);
                for (int k = 0; k < site_kind_count; ++k)
                    for (int j = 0; j < 3; ++j) {
                        const float* record = block.data() + k * site_record_floats;
                        // Adding magnitudes gives an upper bound for the channel sum whatever the
                        // signs of its terms or their order. Each weight is multiplied by 4 x
                        // 65535, the largest of the sums, although some cover just one or two
                        // samples. A NaN weight would make the bound NaN, which isfinite also
                        // rejects.
                        float bound = std::abs(record[18 + j]);
                        for (int i = 0; i < 6; ++i)
                            bound += std::abs(record[6 * j + i]) * 4.f * 65535.f;
                        EXPECT_TRUE(std::isfinite(bound)) << name << " site " << k << " channel " << j;
                    }
            }
}

} // namespace
