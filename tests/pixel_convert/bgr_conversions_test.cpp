/*
 * Converts between the 8-bit and 16-bit colour formats and down to mono, and checks luma rounding,
 * the widening and narrowing of samples and the treatment of alpha. Single pixels pin down the
 * worked values, and rows of 37 and 600 pixels reach the vector and block paths with their tails.
 * One test compares all 2^24 colours with a float formula computed on the spot. The last one tries
 * each pairing of the three sources with the five targets.
 */
#include "conversion_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <utility>

namespace pixel_convert_test {
namespace {

struct luma_case
{
    // Listed red first, whereas the image helper takes blue first, so the test has to swap them
    // when it sets the pixel.
    uint8_t red, green, blue;
    uint8_t mono8;
};

class Mono8FromBgr : public testing::TestWithParam<luma_case>
{};

TEST_P(Mono8FromBgr, FloatLumaRoundsToTheWorkedValues)
{
    const auto c = GetParam();
    for (std::string_view source : {"BGR3", "BGR4"}) {
        test_image src(source, 1, 1);
        // The final 0 is the alpha value: a fully transparent "BGR4" pixel must give the same luma
        // as an opaque one.
        src.set_bgr(0, 0, c.blue, c.green, c.red, 0);
        test_image dst("Y800", 1, 1);
        ASSERT_TRUE(convert(dst, src)) << source;
        EXPECT_EQ(dst.line(0)[0], c.mono8) << source;
    }
}

// The weights are 0.299, 0.587 and 0.114. For 100, 150, 200 that is 29.9 + 88.05 + 22.8 = 140.75,
// which rounds to 141. Pure green gives 149.685 and so 150, which plain truncation would miss.
INSTANTIATE_TEST_SUITE_P(Colours, Mono8FromBgr,
                         testing::Values(luma_case{255, 255, 255, 255}, luma_case{255, 0, 0, 76},
                                         luma_case{0, 255, 0, 150}, luma_case{0, 0, 255, 29},
                                         luma_case{100, 150, 200, 141}, luma_case{128, 128, 128, 128},
                                         luma_case{0, 0, 0, 0}));

struct luma16_case
{
    uint16_t red, green, blue;
    uint16_t mono16;
    uint8_t mono8;
};

class LumaFromRgb64 : public testing::TestWithParam<luma16_case>
{};

TEST_P(LumaFromRgb64, FloatLumaOfSixteenBitChannels)
{
    const auto c = GetParam();
    test_image src("RGB6", 1, 1);
    src.set_u16(0, 0, 0, c.blue);
    src.set_u16(0, 0, 1, c.green);
    src.set_u16(0, 0, 2, c.red);
    test_image mono16("Y16 ", 1, 1);
    test_image mono8("Y800", 1, 1);
    ASSERT_TRUE(convert(mono16, src));
    ASSERT_TRUE(convert(mono8, src));
    EXPECT_EQ(mono16.u16(0, 0), c.mono16);
    EXPECT_EQ(mono8.line(0)[0], c.mono8);
}

// Full red gives 0.299 * 65535 = 19594.97, rounded to 19595. Its 8-bit result is 77, one more than
// 8-bit red gives above, since 19595 / 256 = 76.54 is rounded up. White would round to 256 in the
// same way and has to stop at 255.
INSTANTIATE_TEST_SUITE_P(Colours, LumaFromRgb64,
                         testing::Values(luma16_case{65535, 65535, 65535, 65535, 255},
                                         luma16_case{65535, 0, 0, 19595, 77}, luma16_case{0, 65535, 0, 38469, 150},
                                         luma16_case{0, 0, 65535, 7471, 29}));

TEST(BgrConversions, Rgb64FromBgr24AndBackIsTheOriginal)
{
    test_image bgr("BGR3", 2, 1);
    bgr.fill_bgr({{10, 20, 30}, {255, 0, 128}});
    test_image rgb64("RGB6", 2, 1);
    ASSERT_TRUE(convert(rgb64, bgr));
    // Widening is a shift by 8, so 10 becomes 2560. Narrowing takes the high byte again, which is
    // why the round trip loses nothing.
    EXPECT_EQ(rgb64.u16(0, 0, 0), 2560);
    EXPECT_EQ(rgb64.u16(0, 0, 1), 5120);
    EXPECT_EQ(rgb64.u16(0, 0, 2), 7680);
    // Alpha is set to the full 65535 rather than to 255 << 8 = 65280 like a widened channel.
    EXPECT_EQ(rgb64.u16(0, 0, 3), 65535);
    EXPECT_EQ(rgb64.u16(1, 0, 0), 65280); // 255 << 8: the low byte stays 0
    test_image back("BGR3", 2, 1);
    ASSERT_TRUE(convert(back, rgb64));
    EXPECT_EQ(bytes({10, 20, 30, 255, 0, 128}), line_of(back, 0));
}

TEST(BgrConversions, AlphaIsOpaqueWhateverTheSource)
{
    test_image bgr("BGR3", 1, 1);
    bgr.fill_bgr({{1, 2, 3}});
    test_image bgra("BGR4", 1, 1);
    ASSERT_TRUE(convert(bgra, bgr));
    EXPECT_EQ(bytes({1, 2, 3, 255}), line_of(bgra, 0));

    // An alpha of 0 in the source must not survive: the 16-bit pixel still comes out opaque.
    bgra.set_bgr(0, 0, 1, 2, 3, 0);
    test_image rgb64("RGB6", 1, 1);
    ASSERT_TRUE(convert(rgb64, bgra));
    EXPECT_EQ(rgb64.u16(0, 0, 3), 65535);
    test_image bgr_back("BGR3", 1, 1);
    ASSERT_TRUE(convert(bgr_back, bgra));
    EXPECT_EQ(bytes({1, 2, 3}), line_of(bgr_back, 0));
}

TEST(BgrConversions, Rgb64ToEightBitTakesTheHighByte)
{
    test_image rgb64("RGB6", 1, 1);
    // The samples are 0x12FF, 0x22FF, 0x32FF and 0x42FF. Their low bytes are as large as possible,
    // so a kernel that rounded would return 0x13 instead of 0x12.
    for (int s = 0; s < 4; ++s)
        rgb64.set_u16(0, 0, s, static_cast<uint16_t>(0x12FF + 0x1000 * s));
    // In this direction alpha is carried over: the fourth sample, 0x42FF, must arrive as 0x42 and
    // not as 255.
    test_image bgra("BGR4", 1, 1);
    ASSERT_TRUE(convert(bgra, rgb64));
    EXPECT_EQ(bytes({0x12, 0x22, 0x32, 0x42}), line_of(bgra, 0));
}

// Rows of several vector steps and a tail: every channel is the high byte of its sample, alpha too for "BGR4",
// and nothing is written past the lines.
TEST(BgrConversions, WideRgb64RowsTakeTheHighBytes)
{
    const int32_t width = 37;
    test_image rgb64("RGB6", width, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int s = 0; s < 4; ++s)
                rgb64.set_u16(x, y, s, static_cast<uint16_t>(0x1357 * (x + 1) + 0x3100 * s + 0x0800 * y));
    // The byte count is also the number of channels compared, so alpha is checked for "BGR4" and
    // left out for "BGR3". Inside the loop the name hides the helper function bytes.
    for (const auto& [name, bytes] : {std::pair{"BGR3", 3}, std::pair{"BGR4", 4}}) {
        test_image out(name, width, 2, 5);
        ASSERT_TRUE(convert(out, rgb64)) << name;
        EXPECT_TRUE(out.guard_intact()) << name;
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < width; ++x)
                for (int c = 0; c < bytes; ++c)
                    ASSERT_EQ(out.line(y)[static_cast<size_t>(bytes * x + c)], rgb64.u16(x, y, c) >> 8)
                        << name << " at " << x << "," << y;
    }
}

// Wide enough for the block path of the luma row and with a tail behind it: every pixel matches the
// per-pixel formula.
TEST(BgrConversions, WideMono8RowsMatchThePixelByPixelLuma)
{
    const int32_t width = 600;
    test_image bgr("BGR3", width, 2, 5);
    test_image single("BGR3", 1, 1);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < width; ++x)
            bgr.set_bgr(x, y, static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(x * 13), static_cast<uint8_t>(x * 3 + 50));
    test_image mono("Y800", width, 2, 3);
    ASSERT_TRUE(convert(mono, bgr));
    EXPECT_TRUE(mono.guard_intact());
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Each pixel is converted again as a 1x1 image, which is too small for the block path.
            // This shows that the two paths agree; that the value itself is right is left to the
            // tests with fixed numbers.
            const uint8_t* p = bgr.row(y) + 3 * x;
            single.set_bgr(0, 0, p[0], p[1], p[2]);
            test_image one("Y800", 1, 1);
            ASSERT_TRUE(convert(one, single));
            ASSERT_EQ(mono.line(y)[x], one.line(0)[0]) << x << "," << y;
        }
    }
}

// All 2^24 colours, as one 4096 x 4096 image whose rows are wider than the kernel's blocks, give the float
// formula's value, computed here pixel by pixel in the given order.
TEST(BgrConversions, Mono8OfEveryColourIsTheFloatLuma)
{
    // The weights are given as bit patterns so that the reference uses exactly these floats, the
    // ones nearest to 0.299, 0.587 and 0.114; a change in the last bit could tip a colour that
    // lies close to a rounding border.
    const float wr = std::bit_cast<float>(0x3E991687u);
    const float wg = std::bit_cast<float>(0x3F1645A2u);
    const float wb = std::bit_cast<float>(0x3DE978D5u);
    for (std::string_view source : {"BGR3", "BGR4"}) {
        test_image bgr(source, 4096, 4096);
        for (int32_t y = 0; y < 4096; ++y)
            for (int32_t x = 0; x < 4096; ++x) {
                // The pixel's index is its colour, with blue in the low byte, then green, then
                // red. Column 1 of row 1 has index 4097 = 0x1001, which means blue 1, green 16 and
                // red 0.
                const uint32_t colour = static_cast<uint32_t>(y) * 4096 + static_cast<uint32_t>(x);
                bgr.set_bgr(x, y, static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                            static_cast<uint8_t>(colour >> 16));
            }
        test_image mono("Y800", 4096, 4096);
        ASSERT_TRUE(convert(mono, bgr));
        int32_t mismatches = 0;
        for (int32_t y = 0; y < 4096; ++y)
            for (int32_t x = 0; x < 4096; ++x) {
                const uint32_t colour = static_cast<uint32_t>(y) * 4096 + static_cast<uint32_t>(x);
                const float r = static_cast<float>(colour >> 16 & 0xFF), g = static_cast<float>(colour >> 8 & 0xFF),
                            b = static_cast<float>(colour & 0xFF);
                // Storing each product in a volatile variable forces it to be rounded to float
                // before the addition.
                volatile float red_part = r * wr, green_part = g * wg, blue_part = b * wb; // no fused multiply-add
                // Float addition is not associative, so summing in another order could change the
                // last bit and with it the rounded result.
                const float sum = (red_part + green_part) + blue_part;
                const auto expected = static_cast<uint8_t>(std::clamp(static_cast<int32_t>(sum + 0.5f), 0, 255));
                // Every mismatch is counted, but only the first four are printed, so a broken
                // kernel does not flood the log with millions of lines.
                if (mono.line(y)[x] != expected && ++mismatches < 5)
                    ADD_FAILURE() << source << " colour 0x" << std::hex << colour << ": " << int{mono.line(y)[x]}
                                  << " instead of " << int{expected};
            }
        EXPECT_EQ(mismatches, 0) << source;
    }
}

TEST(BgrConversions, EveryRowConvertsAOnePixelImage)
{
    for (std::string_view src : {"BGR3", "BGR4", "RGB6"}) {
        for (std::string_view dst : {"BGR3", "BGR4", "RGB6", "Y800", "Y16 "}) {
            // For equal formats the conversion must report false, and the guard check below still
            // has to pass then.
            const bool has_row = dst != src; // same-format copies are not conversions
            test_image from(src, 1, 1);
            test_image to(dst, 1, 1, 4);
            EXPECT_EQ(convert(to, from), has_row) << dst << " <- " << src;
            EXPECT_TRUE(to.guard_intact()) << dst << " <- " << src;
        }
    }
}

} // namespace
} // namespace pixel_convert_test
