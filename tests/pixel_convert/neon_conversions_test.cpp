/*
 * Checks the NEON conversions from 8-bit BGR and 16-bit RGB images to grey, BGR and 16-bit Bayer
 * formats, and two of the NEON arithmetic helpers. A conversion test fills a source image, hands
 * it to neon_convert with an empty destination, and compares the pixels with fixed numbers or with
 * what convert_by_backend writes for the same source. The returned flag has to be tested before
 * the pixels are read, because a declined pair leaves nothing to compare. Expected values are
 * chosen so that a wrong channel, a wrong rounding or a skipped tail pixel shows up as a different
 * number.
 */
#include "backend_convert.h"

#include <pixel_convert/neon/neon_intrinsics.h>
#include <pixel_convert/neon/neon_registry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

namespace pixel_convert_test {
namespace {

// Sets all four samples of every pixel, the fourth to full scale, so that no pixel depends on what
// the buffer held before.
void fill_rgb64(test_image& image, int32_t width, int32_t height, uint16_t b, uint16_t g, uint16_t r)
{
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            image.set_u16(x, y, 0, b);
            image.set_u16(x, y, 1, g);
            image.set_u16(x, y, 2, r);
            image.set_u16(x, y, 3, 65535);
        }
}

// One grey level, written to blue, green and red alike, and the mono byte expected for it.
struct mono8_case
{
    uint8_t grey;
    uint8_t mono8;
};

class NeonMono8FromBgr : public testing::TestWithParam<mono8_case>
{};

// The 8-bit weights sum to 128: every grey keeps its value, at the block and in the overlapped last one.
TEST_P(NeonMono8FromBgr, GreyLevels)
{
    const auto c = GetParam();
    // Width 11 is no multiple of eight, so whole blocks of eight laid side by side can't cover a
    // row.
    for (std::string_view source : {"BGR3", "BGR4"}) {
        test_image src(source, 11, 2, 5);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 11; ++x)
                src.set_bgr(x, y, c.grey, c.grey, c.grey);
        test_image dst("Y800", 11, 2, 5);
        ASSERT_TRUE(neon_convert(dst, src)) << source;
        for (int32_t y = 0; y < 2; ++y)
            EXPECT_EQ(line_of(dst, y), std::vector<uint8_t>(11, c.mono8)) << source;
        EXPECT_TRUE(dst.guard_intact()) << source;
    }
}

// Both ends of the range are included: with weights summing to less than 128, 255 would be the
// first level to drop.
INSTANTIATE_TEST_SUITE_P(Greys, NeonMono8FromBgr,
                         testing::Values(mono8_case{0, 0}, mono8_case{64, 64}, mono8_case{128, 128},
                                         mono8_case{255, 255}));

// All 2^24 colours, one 4096 x 4096 image, through the NEON row and the portable row: every grey maps to itself
// and no colour is more than 1 from the portable result (weights summing to 127 were up to 2 below it).
TEST(NeonBgrLuma, EveryColourWithinOneOfThePortableRow)
{
    for (std::string_view source : {"BGR3", "BGR4"}) {
        test_image bgr(source, 4096, 4096);
        const int32_t bytes_per_pixel = source == "BGR3" ? 3 : 4;
        for (int32_t y = 0; y < 4096; ++y) {
            uint8_t* row = bgr.row(y);
            for (int32_t x = 0; x < 4096; ++x) {
                // Each pixel's position is its colour, so no colour is missed or repeated: y = 1,
                // x = 2 gives 4098 = 0x001002, stored as the bytes 02, 10, 00.
                const uint32_t colour = static_cast<uint32_t>(y) * 4096 + static_cast<uint32_t>(x);
                // The lowest byte goes to channel 0, blue. The fourth byte of a "BGR4" pixel is
                // not written here.
                for (int32_t c = 0; c < 3; ++c)
                    row[bytes_per_pixel * x + c] = static_cast<uint8_t>(colour >> (8 * c));
            }
        }
        test_image neon("Y800", 4096, 4096), portable("Y800", 4096, 4096);
        ASSERT_TRUE(neon_convert(neon, bgr));
        ASSERT_TRUE(convert_by_backend(portable, bgr));
        // Extremes are gathered over the whole image and checked once, so a failure reports one
        // number per source and not one per pixel.
        int lowest = 0, highest = 0, greys_changed = 0;
        for (int32_t y = 0; y < 4096; ++y)
            for (int32_t x = 0; x < 4096; ++x) {
                // Both bytes are promoted to int before the subtraction, so a NEON value below the
                // portable one gives a negative difference.
                const int difference = neon.line(y)[x] - portable.line(y)[x];
                lowest = std::min(lowest, difference);
                highest = std::max(highest, difference);
                const uint32_t colour = static_cast<uint32_t>(y) * 4096 + static_cast<uint32_t>(x);
                const uint32_t grey = colour & 0xFF;
                // Multiplying by 0x010101 repeats the low byte in all three channels: 0x40 becomes
                // 0x404040, which equals the colour only when it is a grey. The comparison then
                // adds 0 or 1.
                greys_changed += colour == grey * 0x010101u && neon.line(y)[x] != grey;
            }
        EXPECT_GE(lowest, -1) << source;
        EXPECT_LE(highest, 1) << source;
        EXPECT_EQ(greys_changed, 0) << source;
    }
}

TEST(NeonRgb64, WhiteAndBlackLuma)
{
    struct
    {
        uint16_t level;
        uint16_t mono16;
        uint8_t mono8;
    } const cases[] = {{65535, 65535, 255}, {0, 0, 0}};
    for (const auto& c : cases) {
        // Nine pixels are one more than a block of eight, so the last pixel checks the end of the
        // row.
        test_image src("RGB6", 9, 1);
        fill_rgb64(src, 9, 1, c.level, c.level, c.level);
        test_image mono16("Y16 ", 9, 1, 4);
        test_image mono8("Y800", 9, 1, 4);
        ASSERT_TRUE(neon_convert(mono16, src));
        ASSERT_TRUE(neon_convert(mono8, src));
        for (int32_t x = 0; x < 9; ++x) {
            EXPECT_EQ(mono16.u16(x, 0), c.mono16) << x;
            EXPECT_EQ(mono8.line(0)[x], c.mono8) << x;
        }
        EXPECT_TRUE(mono16.guard_intact());
        EXPECT_TRUE(mono8.guard_intact());
    }
}

// The 16-bit weights sum to 32768: every grey maps to itself. Against the portable row, over a grid of 64 levels
// per channel, every grey and each channel's full range with the others at 0 and at 65535: within 2 in 16 bits
// (weights summing to 32766 were up to 5 below), and the 8-bit result within 1 as before.
TEST(NeonRgb64, MonoWithinTwoOfThePortableRowAndGreysExact)
{
    std::vector<std::array<uint16_t, 3>> colours; // blue, green, red
    // Steps of 1040 span the range: 63 * 1040 + 15 = 65535 for blue. The offsets 15, 7 and 0 vary
    // the low bits and keep the channels unequal, so the greys come only from the loop below.
    for (int b = 0; b < 64; ++b)
        for (int g = 0; g < 64; ++g)
            for (int r = 0; r < 64; ++r)
                colours.push_back({static_cast<uint16_t>(b * 1040 + 15), static_cast<uint16_t>(g * 1040 + 7),
                                   static_cast<uint16_t>(r * 1040)});
    for (uint32_t v = 0; v < 65536; ++v) {
        const auto level = static_cast<uint16_t>(v);
        colours.push_back({level, level, level});
        // Each level adds one grey and six colours, 458752 in all; with the 262144 of the grid the
        // single row is 720896 pixels wide.
        for (const uint16_t other : {uint16_t{0}, uint16_t{65535}}) {
            colours.push_back({level, other, other});
            colours.push_back({other, level, other});
            colours.push_back({other, other, level});
        }
    }
    const auto width = static_cast<int32_t>(colours.size());
    test_image src("RGB6", width, 1);
    for (int32_t x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c)
            src.set_u16(x, 0, c, colours[static_cast<size_t>(x)][static_cast<size_t>(c)]);
    test_image neon16("Y16 ", width, 1), portable16("Y16 ", width, 1), neon8("Y800", width, 1),
        portable8("Y800", width, 1);
    ASSERT_TRUE(neon_convert(neon16, src));
    ASSERT_TRUE(convert_by_backend(portable16, src));
    ASSERT_TRUE(neon_convert(neon8, src));
    ASSERT_TRUE(convert_by_backend(portable8, src));
    int largest16 = 0, largest8 = 0, greys_changed = 0;
    for (int32_t x = 0; x < width; ++x) {
        largest16 = std::max(largest16, std::abs(neon16.u16(x, 0) - portable16.u16(x, 0)));
        largest8 = std::max(largest8, std::abs(neon8.line(0)[x] - portable8.line(0)[x]));
        const auto& c = colours[static_cast<size_t>(x)];
        // Exactness is asked of the 16-bit result only; the 8-bit one is held to the tolerance
        // against the portable row.
        greys_changed += c[0] == c[1] && c[1] == c[2] && neon16.u16(x, 0) != c[0];
    }
    EXPECT_LE(largest16, 2);
    EXPECT_LE(largest8, 1);
    EXPECT_EQ(greys_changed, 0);
}

// Width 13 takes one block of eight and five single pixels; widths 4 to 7 only single pixels.
TEST(NeonRgb64, ToBgrTakesTheHighBytesAtEveryTailLength)
{
    for (int32_t width : {2, 3, 4, 5, 6, 7, 8, 13, 17}) {
        test_image src("RGB6", width, 2);
        // The high byte x * 4 + c + y differs between neighbouring samples and reaches 68 at most,
        // so it fits a byte. With 0xFF as the low byte, rounding instead of truncating would give
        // one more.
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < width; ++x)
                for (int c = 0; c < 4; ++c)
                    src.set_u16(x, y, c, static_cast<uint16_t>(((x * 4 + c + y) << 8) | 0xFF));
        for (std::string_view target : {"BGR3", "BGR4"}) {
            test_image dst(target, width, 2, 3);
            const bool served = neon_convert(dst, src);
            // The narrowest width served depends on the target: 4 pixels for "BGR3", 2 for "BGR4".
            // Widths 2 and 3 therefore must be declined for the first and converted for the
            // second.
            EXPECT_EQ(served, width >= (target == "BGR3" ? 4 : 2)) << target << " " << width;
            if (!served)
                continue;
            const int channels = target == "BGR3" ? 3 : 4;
            for (int32_t y = 0; y < 2; ++y)
                for (int32_t x = 0; x < width; ++x)
                    for (int c = 0; c < channels; ++c)
                        ASSERT_EQ(dst.line(y)[channels * x + c], static_cast<uint8_t>(x * 4 + c + y))
                            << target << " width " << width << " x " << x;
            EXPECT_TRUE(dst.guard_intact()) << target << " " << width;
        }
    }
}

// An odd height ends on a row of the first row's pattern; width 6 writes columns 0-3, then 2-5.
TEST(NeonRgb64, Bayer16PatternsWithOddHeightAndOverlappedLastBlock)
{
    // Channel numbers are the sample positions in the source: 0 blue, 1 green, 2 red.
    struct
    {
        std::string_view fourcc;
        int channels[2][2]; // by row parity, then column parity
    } const patterns[] = {{"BG16", {{0, 1}, {1, 2}}},
                          {"GB16", {{1, 0}, {2, 1}}},
                          {"BA16", {{1, 2}, {0, 1}}},
                          {"RG16", {{2, 1}, {1, 0}}}};
    constexpr int32_t width = 6, height = 3;
    test_image src("RGB6", width, height);
    // The value names its origin: channel in the thousands, row in the tens, column in the units.
    // For "GB16" at x = 4, y = 1 the pattern picks channel 2, so 2014 is expected.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                src.set_u16(x, y, c, static_cast<uint16_t>(1000 * c + 10 * y + x));
    for (const auto& p : patterns) {
        test_image dst(p.fourcc, width, height, 4);
        ASSERT_TRUE(neon_convert(dst, src)) << p.fourcc;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const int channel = p.channels[y % 2][x % 2];
                EXPECT_EQ(dst.u16(x, y), 1000 * channel + 10 * y + x) << p.fourcc << " " << x << "," << y;
            }
        EXPECT_TRUE(dst.guard_intact()) << p.fourcc;
    }
}

TEST(NeonArithmetic, FusedMultiplyAddRoundsOnce)
{
    using namespace pixel_convert::neon;
    // 1 + e and 1 - e multiply to 1 - e^2, which a separate rounding loses.
    const float e = std::ldexp(1.f, -13);
    // The first argument is the addend. The exact product is 1 - 2^-26, but floats just below 1
    // lie 2^-24 apart, so rounding it first would give 1 and a sum of 0 instead of -2^-26.
    const float32x4_t sum =
        fused_multiply_add(vdupq_n_f32(-1.f), vdupq_n_f32(1.f + e), vdupq_n_f32(1.f - e));
    EXPECT_EQ(vgetq_lane_f32(sum, 0), -e * e);
    // The quotient must equal the scalar division to the last bit, which a mere estimate of the
    // reciprocal need not do; the last lane is read this time.
    const float32x4_t quotient = divide(vdupq_n_f32(1.f), vdupq_n_f32(3.f));
    EXPECT_EQ(vgetq_lane_f32(quotient, 3), 1.f / 3.f);
}

} // namespace
} // namespace pixel_convert_test
