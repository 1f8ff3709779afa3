/*
 * Checks the NEON conversions that narrow or unpack raw samples to 8 bits and apply the white
 * balance gains in the same call. Most tests go through one helper, which fills a source with
 * random bytes, converts it once without gains and once with them, and recomputes every balanced
 * pixel from the plain one. Other tests pin single values worked out by hand, the order of the
 * gains for each Bayer pattern, the sizes and format pairs the resolvers refuse, and accesses at
 * the end of a line. The random generator is passed along by reference, so the data of a case
 * depends on the cases run before it.
 */
#include "backend_convert.h"

#include <pixel_convert/neon/neon_registry.h>
#include <pixel_convert/neon/raw_conversions.h>
#include <pixel_convert/packing_class.h>
#include <pixel_convert/transform_params.h>

#include <img/pixel_format_info.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace pixel_convert_test {
namespace {

using namespace pixel_convert;
using namespace pixel_convert::neon;

// The argument order is the index order of wb_gains: red 0, green of red rows 1, blue 2, green of
// blue rows 3. The index tables and the expected quads below rely on it.
transform_params with_gains(float red, float green_red, float blue, float green_blue, bool enable = true)
{
    transform_params params;
    params.wb_enable = enable;
    params.wb_gains[0] = red;
    params.wb_gains[1] = green_red;
    params.wb_gains[2] = blue;
    params.wb_gains[3] = green_blue;
    return params;
}

// The lookup sees only the two image types, never the gains or wb_enable, so a conversion found
// here has to deal with disabled white balance itself.
param_conversion_fn neon_param_fn(const test_image& dst, const test_image& src)
{
    return find_backend_param_conversion(get_neon_backend_table(), dst.type(), src.type());
}

// Converts with the gains through the NEON backend; false when it declines the pair.
bool balance(test_image& dst, test_image& src, const transform_params& params)
{
    const auto fn = neon_param_fn(dst, src);
    if (fn == nullptr)
        return false;
    fn(dst.descriptor(), src.descriptor(), params);
    return true;
}

// The gain of each site, written out per phase: [row parity][column parity] indexes wb_gains.
constexpr int site_gain_index[4][2][2] = {{{2, 3}, {1, 0}}, {{3, 2}, {0, 1}}, {{1, 0}, {2, 3}}, {{0, 1}, {3, 2}}};

// The gain in sixty-fourths, cut toward zero and held to the range of a byte: 1.7 gives 108.8 and
// so 108, while 4.0 gives 256 and so 255, which makes 255/64 the largest gain that takes effect.
int multiplier_of(float gain)
{
    return std::clamp(static_cast<int>(std::trunc(gain * 64.f)), 0, 255);
}

// The portable conversion to 8 bits, then each sample times its site's multiplier.
void expect_balanced_like_reference(std::string_view dst_name, std::string_view src_name, int32_t width,
                                    int32_t height, const transform_params& params, std::mt19937& random)
{
    // The source is filled before the first assertion, so a case that fails early still draws its
    // full share of random numbers and leaves the data of later cases unchanged. An ASSERT here
    // leaves only this helper; the loops of the calling test go on.
    test_image src(src_name, width, height, 5);
    for (int32_t y = 0; y < height; ++y)
        std::generate_n(src.row(y), src.line_bytes(), [&] { return static_cast<uint8_t>(random()); });
    test_image plain(dst_name, width, height);
    ASSERT_TRUE(convert_by_backend(plain, src));
    test_image balanced(dst_name, width, height, 5);
    ASSERT_TRUE(balance(balanced, src, params)) << dst_name << " <- " << src_name << " " << width << "x" << height;
    // The phase comes from the source, not the destination, since some callers pair different
    // patterns, such as "GBAP" into "BA81". The samples keep their places, so the source pattern
    // decides which gain each one takes.
    const int phase = bayer_phase_of(fourcc(src_name));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Only the parity of the coordinates matters. In phase 0, pixel (5, 2) has an even row
            // and an odd column, so it takes index 3, the green of blue rows.
            const int m = multiplier_of(params.wb_gains[site_gain_index[phase][y & 1][x & 1]]);
            // The product is formed in int, at most 255 * 255, then shifted, and only then capped.
            // The shift drops the fraction: 201 at multiplier 32 is 6432 >> 6 = 100, not 101.
            ASSERT_EQ(balanced.row(y)[x], std::min(255, plain.row(y)[x] * m >> 6))
                << dst_name << " <- " << src_name << " " << width << "x" << height << " at " << x << "," << y;
        }
    ASSERT_TRUE(balanced.guard_intact()) << dst_name << " <- " << src_name << " " << width << "x" << height;
}

// Gives the multipliers 32, 108, 255 and 64, all different, so a gain applied to the wrong site
// changes the result.
const transform_params mixed_gains = with_gains(0.5f, 1.7f, 3.99f, 1.f);
// Gives the multipliers 255, 0, 128 and 48: the cap, a site forced to black, a doubling that
// saturates from 128 upwards, and a reduction.
const transform_params extreme_gains = with_gains(4.f, 0.f, 2.f, 0.75f);

// The widths start at 32, the narrowest the 16-bit resolver accepts, and run through every
// remainder up to 80. Height 1 leaves a blue or red row without its partner, which these sources
// allow.
TEST(NeonRawWhitebalance, SixteenBitSourcesLikeNarrowingThenGains)
{
    std::mt19937 random(3);
    const std::pair<std::string_view, std::string_view> pairs[] = {{"BA81", "BG16"}, {"GBRG", "GB16"},
                                                                   {"RGGB", "RG16"}, {"GRBG", "BA16"},
                                                                   {"Y800", "Y16 "}, {"RAW1", "RAW2"}};
    for (const auto& [dst, src] : pairs)
        for (int32_t width = 32; width <= 80; ++width)
            for (const int32_t height : {1, 2, 3})
                for (const auto& params : {mixed_gains, extreme_gains})
                    expect_balanced_like_reference(dst, src, width, height, params, random);
}

// Packed sources are accepted from 16 pixels and only with an even height, hence the smaller start
// and the heights 2 and 4. Each source also goes to destinations of another pattern.
TEST(NeonRawWhitebalance, PackedSourcesLikeUnpackingThenGains)
{
    std::mt19937 random(5);
    for (std::string_view src : {"BG10", "GBAP", "BA12", "RGDP", "BGCP", "Y10P", "Y12 "})
        for (std::string_view dst : {"BA81", "RGGB", "Y800", "RAW1"})
            for (int32_t width = 16; width <= 80; ++width)
                for (const int32_t height : {2, 4})
                    expect_balanced_like_reference(dst, src, width, height, mixed_gains, random);
}

// One gain, the high byte of a 16-bit sample, and the 8-bit result expected for it.
struct gain_case
{
    float gain;
    uint8_t top8;
    uint8_t out;
};

class NeonRawWhitebalanceGain : public testing::TestWithParam<gain_case>
{};

// Every site of a mono image with the same gain, and every column of a 40-pixel row (one overlapped block).
TEST_P(NeonRawWhitebalanceGain, MultiplierInSixtyFourthsCappedAt255)
{
    const auto c = GetParam();
    test_image src("Y16 ", 40, 2, 2);
    // The low byte 0xCD must have no influence, because the sample is narrowed before it is
    // multiplied. With top byte 16 and gain 3.99 that gives 16 * 255 >> 6 = 63; multiplying all 16
    // bits first and narrowing afterwards would give 66.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 40; ++x)
            src.set_u16(x, y, 0, static_cast<uint16_t>(c.top8 << 8 | 0xCD));
    test_image dst("Y800", 40, 2, 2);
    ASSERT_TRUE(balance(dst, src, with_gains(c.gain, c.gain, c.gain, c.gain)));
    for (int32_t y = 0; y < 2; ++y)
        EXPECT_EQ(line_of(dst, y), std::vector<uint8_t>(40, c.out)) << c.gain;
    EXPECT_TRUE(dst.guard_intact());
}

// Gain 4 gives 63 from 16 rather than 64, as the multiplier stops at 255. For 0xAB, which is 171,
// gain 1.5 gives 171 * 96 >> 6 = 256, capped to 255, and gain 0.75 gives 171 * 48 >> 6 = 128.
INSTANTIATE_TEST_SUITE_P(Gains, NeonRawWhitebalanceGain,
                         testing::Values(gain_case{1.f, 200, 200}, gain_case{2.f, 200, 255}, gain_case{0.5f, 201, 100},
                                         gain_case{3.99f, 16, 63}, gain_case{4.f, 16, 63}, gain_case{0.f, 200, 0},
                                         gain_case{1.5f, 0xAB, 255}, gain_case{0.75f, 0xAB, 128}));

TEST(NeonRawWhitebalance, BlueSiteOfBggr16)
{
    for (const auto& [gain, expected] : {std::pair{1.5f, 255}, {0.75f, 128}}) {
        test_image src("BG16", 32, 2);
        src.set_u16(0, 0, 0, 0xABCD);
        test_image dst("BA81", 32, 2);
        // Only the blue gain differs from 1, so the result at (0, 0) shows that this site reads
        // wb_gains[2].
        ASSERT_TRUE(balance(dst, src, with_gains(1.f, 1.f, gain, 1.f)));
        EXPECT_EQ(dst.row(0)[0], expected) << gain;
    }
}

// Mono takes the green-blue arrangement: even rows green of blue rows then blue, odd rows red then green.
TEST(NeonRawWhitebalance, MonoUsesTheGreenBlueArrangement)
{
    test_image src("Y16 ", 32, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 32; ++x)
            src.set_u16(x, y, 0, 100 << 8);
    test_image dst("Y800", 32, 2);
    // The multipliers are 16, 32, 64 and 128, so a sample of 100 becomes 25, 50, 100 or 200 and
    // each output value names the gain that made it.
    ASSERT_TRUE(balance(dst, src, with_gains(0.25f, 0.5f, 1.f, 2.f)));
    EXPECT_EQ(std::vector<uint8_t>(dst.line(0).begin(), dst.line(0).begin() + 4), bytes({200, 100, 200, 100}));
    EXPECT_EQ(std::vector<uint8_t>(dst.line(1).begin(), dst.line(1).begin() + 4), bytes({25, 50, 25, 50}));
}

// The quad lists the gains row by row for a 2 x 2 cell: even row first, and the even column before
// the odd one. "BGR3", which is not a raw format, gets the same quad as mono.
TEST(NeonRawWhitebalance, GainQuadByPhase)
{
    struct
    {
        std::vector<std::string_view> fourccs;
        std::array<float, 4> quad; // gains 10 + i stand for wb_gains[i]
    } const cases[] = {
        {{"BG16", "BA81", "BGAP", "BGCp"}, {12, 13, 11, 10}},
        {{"GB16", "GBRG", "GB10"}, {13, 12, 10, 11}},
        {{"Y16 ", "RAW2", "Y10P", "Y12p", "BGR3"}, {13, 12, 10, 11}},
        {{"BA16", "GRBG", "GRDP"}, {11, 10, 12, 13}},
        {{"RG16", "RGGB", "RGCP"}, {10, 11, 13, 12}},
    };
    for (const auto& c : cases)
        for (std::string_view name : c.fourccs)
            EXPECT_EQ(bayer_gain_quad(fourcc(name), with_gains(10, 11, 12, 13)), c.quad) << name;
}

// The resolvers are called directly, without the backend table, so a null result is the refusal of
// that resolver alone.
TEST(NeonRawWhitebalance, ResolversDeclineWhatTheyCannotBalance)
{
    // Sixteen-bit sources from 32 pixels wide, in the pairs of the plain narrowing only.
    EXPECT_EQ(neon_wb_from_16bit_resolver(type_of("BA81", 31, 2), type_of("BG16", 31, 2)), nullptr);
    EXPECT_NE(neon_wb_from_16bit_resolver(type_of("BA81", 32, 2), type_of("BG16", 32, 2)), nullptr);
    // An odd height is accepted here, unlike for the packed sources below.
    EXPECT_NE(neon_wb_from_16bit_resolver(type_of("Y800", 32, 3), type_of("Y16 ", 32, 3)), nullptr);
    // The 16-bit resolver wants the same pattern on both sides; the next line shows that it also
    // wants equal widths.
    EXPECT_EQ(neon_wb_from_16bit_resolver(type_of("RGGB", 32, 2), type_of("BG16", 32, 2)), nullptr);
    EXPECT_EQ(neon_wb_from_16bit_resolver(type_of("BA81", 32, 2), type_of("BG16", 40, 2)), nullptr);
    // Packed sources from 16 pixels wide in whole row pairs.
    EXPECT_NE(neon_wb_unpack_resolver(type_of("Y800", 16, 2), type_of("Y10P", 16, 2)), nullptr);
    EXPECT_EQ(neon_wb_unpack_resolver(type_of("Y800", 15, 2), type_of("Y10P", 15, 2)), nullptr);
    // Three rows would leave a row without its pair.
    EXPECT_EQ(neon_wb_unpack_resolver(type_of("BA81", 16, 3), type_of("BG12", 16, 3)), nullptr);
    EXPECT_EQ(neon_wb_unpack_resolver(type_of("BA81", 16, 2), type_of("BG12", 18, 2)), nullptr);
    // A 16-bit destination is refused, and so, on the next line, is a source that is already 16
    // bits wide and not packed.
    EXPECT_EQ(neon_wb_unpack_resolver(type_of("BG16", 16, 2), type_of("BG12", 16, 2)), nullptr);
    EXPECT_EQ(neon_wb_unpack_resolver(type_of("BA81", 16, 2), type_of("BG16", 16, 2)), nullptr);
    // No backend balances mono or raw in place, so those packings are left to the pipeline there.
    for (std::string_view src : {"Y10p", "Y12p", "BGAp", "RGCp"})
        for (std::string_view dst : {"Y800", "RAW1"})
            EXPECT_EQ(neon_wb_unpack_resolver(type_of(dst, 16, 2), type_of(src, 16, 2)), nullptr) << src << dst;
}

// The LSB-first packings are unpacked, then balanced in place by a backend's white balance of the 8-bit Bayer
// destination of the same pattern; with white balance off they stay as unpacked.
TEST(NeonRawWhitebalance, LsbFirstPackingsUnpackThenBalance)
{
    std::mt19937 random(7);
    const std::pair<std::string_view, std::string_view> pairs[] = {
        {"BA81", "BGAp"}, {"GRBG", "GRAp"}, {"RGGB", "RGCp"}, {"GBRG", "GBCp"}};
    for (const auto& [dst, src] : pairs)
        for (const int32_t width : {16, 17, 31, 32, 33, 64, 80})
            expect_balanced_like_reference(dst, src, width, 2, mixed_gains, random);

    test_image src("RGCp", 20, 2);
    for (int32_t y = 0; y < 2; ++y)
        std::generate_n(src.row(y), src.line_bytes(), [&] { return static_cast<uint8_t>(random()); });
    test_image plain("RGGB", 20, 2);
    test_image off("RGGB", 20, 2, 3);
    ASSERT_TRUE(convert_by_backend(plain, src));
    // All gains are 2, so if the disabled flag were ignored, nearly every nonzero sample would
    // come out changed.
    ASSERT_TRUE(balance(off, src, with_gains(2.f, 2.f, 2.f, 2.f, false)));
    for (int32_t y = 0; y < 2; ++y)
        EXPECT_EQ(line_of(off, y), line_of(plain, y));
    EXPECT_TRUE(off.guard_intact());
}

// Rows in buffers of exactly their line bytes, so that the address sanitizer sees any access past the line.
TEST(NeonRawWhitebalance, NoAccessPastTheLineOfAnExactBuffer)
{
    const std::pair<std::string_view, std::string_view> pairs[] = {
        {"RGGB", "RG16"}, {"RGGB", "RG10"}, {"RGGB", "RGAP"}, {"RGGB", "RGAp"},
        {"RGGB", "RG12"}, {"RGGB", "RGDP"}, {"RGGB", "RGCP"}, {"RGGB", "RGCp"}};
    for (const auto& [dst_name, src_name] : pairs)
        for (int32_t width = 32; width <= 44; ++width) {
            // Both rows lie back to back with no padding. An access past row 0 lands in row 1 and
            // goes unnoticed; only one past row 1 leaves the allocation, where the sanitizer can
            // report it.
            std::vector<uint8_t> src(static_cast<size_t>(img::line_bytes(fourcc(src_name), width)) * 2, 0x5A);
            std::vector<uint8_t> dst(static_cast<size_t>(width) * 2);
            const auto image = [width](std::string_view name, std::vector<uint8_t>& bytes) {
                return img::make_img_descriptor(fourcc(name), width, 2, static_cast<int32_t>(bytes.size()), 0,
                                                bytes.data(), static_cast<int32_t>(bytes.size() / 2));
            };
            const auto fn =
                find_backend_param_conversion(get_neon_backend_table(), img::img_type(fourcc(dst_name), width, 2),
                                              img::img_type(fourcc(src_name), width, 2));
            ASSERT_NE(fn, nullptr) << src_name << " " << width;
            // The output is not compared here; the other tests check the values at these widths.
            fn(image(dst_name, dst), image(src_name, src), mixed_gains);
        }
}

// Widths that end in a partial group convert the last pixels from the bytes inside the line.
TEST(NeonRawWhitebalance, PartialLastGroups)
{
    std::mt19937 random(9);
    // These widths leave 1, 2 and 3 pixels beyond the last multiple of four, after either one or
    // two full blocks of 16.
    for (std::string_view src : {"Y10P", "RGDP", "GBCP"})
        for (const int32_t width : {17, 18, 19, 41, 42, 43})
            expect_balanced_like_reference("RGGB", src, width, 2, extreme_gains, random);
}

} // namespace
} // namespace pixel_convert_test
