/*
 * Checks conversions into deep, packed and Bayer mono targets, with BGR images and "Y16 " images
 * as sources. The expected 16-bit value is an integer luma computed here, and the 12-bit and
 * 10-bit values are right shifts of it. Packed targets are compared with the packing of an already
 * converted "Y16 " image, so two conversion paths must agree byte for byte. Other tests pin single
 * byte layouts, the widths the kernel table accepts and the independence from alpha.
 */
#include "conversion_test_support.h"

#include <gtest/gtest.h>

namespace pixel_convert_test {
namespace {

struct integer_luma_case
{
    uint8_t red, green, blue;
    uint16_t mono16;
};

class DeepMonoFromBgr : public testing::TestWithParam<integer_luma_case>
{};

TEST_P(DeepMonoFromBgr, IntegerLumaAndItsShifts)
{
    const auto c = GetParam();
    for (std::string_view source : {"BGR3", "BGR4"}) {
        test_image src(source, 1, 1);
        // The last argument is an alpha that must have no effect on the luma; "BGR3" has no byte
        // for it.
        src.set_bgr(0, 0, c.blue, c.green, c.red, 17);
        test_image y16("Y16 ", 1, 1);
        test_image y12("Y12 ", 1, 1);
        test_image y10("Y10 ", 1, 1);
        ASSERT_TRUE(convert(y16, src) && convert(y12, src) && convert(y10, src)) << source;
        // White is 65025, so the 12-bit target holds 65025 >> 4 = 4064 and the 10-bit target 65025
        // >> 6 = 1016.
        EXPECT_EQ(y16.u16(0, 0), c.mono16) << source;
        EXPECT_EQ(y12.u16(0, 0), c.mono16 >> 4) << source;
        EXPECT_EQ(y10.u16(0, 0), c.mono16 >> 6) << source;
    }
}

// The single colours show the weights: 19380 = 76 x 255, 38250 = 150 x 255 and 7395 = 29 x 255.
// The weights add up to 255, so white gives 255 x 255 = 65025 and not 65535.
INSTANTIATE_TEST_SUITE_P(Colours, DeepMonoFromBgr,
                         testing::Values(integer_luma_case{255, 255, 255, 65025}, integer_luma_case{255, 0, 0, 19380},
                                         integer_luma_case{0, 255, 0, 38250}, integer_luma_case{0, 0, 255, 7395}));

// Rows wider than the kernels' blocks: "Y16 " holds the integer luma of every pixel, the other deep targets
// are its shifts, and each packed target equals the packing of that "Y16 " image.
TEST(MonoTargets, WideRowsAreTheIntegerLumaInEveryEncoding)
{
    const int32_t width = 148, height = 3; // two blocks and a tail, whole groups of four
    for (std::string_view source : {"BGR3", "BGR4"}) {
        test_image src(source, width, height);
        src.fill_ramps();
        test_image y16("Y16 ", width, height);
        test_image y10("Y10 ", width, height);
        test_image y12("Y12 ", width, height);
        ASSERT_TRUE(convert(y16, src) && convert(y10, src) && convert(y12, src)) << source;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* p = src.row(y) + (source == "BGR3" ? 3 : 4) * x;
                // The samples lie in memory as blue, green, red, so index 2 takes the red weight.
                // The step of 3 or 4 bytes skips the alpha of "BGR4".
                const int luma = 76 * p[2] + 150 * p[1] + 29 * p[0];
                ASSERT_EQ(y16.u16(x, y), luma) << source << " at " << x << "," << y;
                ASSERT_EQ(y10.u16(x, y), luma >> 6) << source << " at " << x << "," << y;
                ASSERT_EQ(y12.u16(x, y), luma >> 4) << source << " at " << x << "," << y;
            }
        for (std::string_view packed : {"Y10p", "Y10P", "Y12p", "Y12P", "Y1DP"}) {
            // The direct image gets its own padding argument, so its pitch can differ from that of
            // the repacked one; for this reason the comparison goes line by line.
            test_image direct(packed, width, height, 2);
            test_image repacked(packed, width, height);
            ASSERT_TRUE(convert(direct, src) && convert(repacked, y16)) << packed;
            for (int32_t y = 0; y < height; ++y)
                EXPECT_EQ(line_of(direct, y), line_of(repacked, y)) << packed << " <- " << source;
            EXPECT_TRUE(direct.guard_intact()) << packed;
        }
    }
}

TEST(MonoTargets, MipiTenBitOfWhiteAndBlack)
{
    test_image src("BGR3", 8, 1);
    for (int32_t x = 0; x < 4; ++x)
        src.set_bgr(x, 0, 255, 255, 255);
    test_image out("Y10P", 8, 1);
    ASSERT_TRUE(convert(out, src));
    // White is 1016 in ten bits: the upper eight bits are 0xFE and the lower two are 0, so the
    // fifth byte, which gathers the low bits of four pixels, is 0. The black group fills the other
    // five bytes.
    EXPECT_EQ(line_of(out, 0), bytes({0xFE, 0xFE, 0xFE, 0xFE, 0x00, 0, 0, 0, 0, 0}));
}

TEST(MonoTargets, LsbFirstTwelveBitFromMono16)
{
    test_image src("Y16 ", 2, 1);
    src.set_u16(0, 0, 0, 0x1234);
    src.set_u16(1, 0, 0, 0xABCD);
    test_image out("Y12p", 2, 1);
    ASSERT_TRUE(convert(out, src));
    // The samples lose their low four bits and become 0x123 and 0xABC. The first byte is the low 8
    // bits of the first, 0x23; the middle byte joins the low digit C of the second with the high
    // digit 1 of the first; the last is 0xAB.
    EXPECT_EQ(line_of(out, 0), bytes({0x23, 0xC1, 0xAB}));
}

TEST(MonoTargets, Mono16SourcesNeedWholeGroups)
{
    const uint32_t y16 = fourcc("Y16 ");
    // "Y10p" packs four pixels as a group, so a width of 6 finds no row and 8 does. "Y12p" works
    // in pairs, so 5 is refused and 6 accepted.
    EXPECT_EQ(find_row(fourcc("Y10p"), y16, 6, 2), nullptr);
    EXPECT_NE(find_row(fourcc("Y10p"), y16, 8, 2), nullptr);
    EXPECT_EQ(find_row(fourcc("Y1DP"), y16, 3, 1), nullptr);
    EXPECT_EQ(find_row(fourcc("Y12p"), y16, 5, 4), nullptr);
    EXPECT_NE(find_row(fourcc("Y12p"), y16, 6, 4), nullptr);
    EXPECT_EQ(find_row(fourcc("Y10 "), y16, 4, 1), nullptr);

    test_image src("Y16 ", 2, 1);
    test_image out("Y1DP", 2, 1, 3);
    ASSERT_TRUE(convert(out, src));
    EXPECT_TRUE(out.guard_intact());
}

// White gives 65025 in "Y16 ", whose high byte is 254, yet "Y800" holds 255. The 8-bit target
// therefore can't be derived by shifting the 16-bit one.
TEST(MonoTargets, Mono16AndMono8OfTheSameFrameUseDifferentLumas)
{
    test_image src("BGR3", 1, 1);
    src.fill_bgr({{255, 255, 255}});
    test_image y16("Y16 ", 1, 1);
    test_image y8("Y800", 1, 1);
    ASSERT_TRUE(convert(y16, src) && convert(y8, src));
    EXPECT_EQ(y16.u16(0, 0), 65025);
    EXPECT_EQ(y8.line(0)[0], 255);
}

// Every mono and Bayer target gives the same bytes from "BGR4" as from "BGR3" of the same colours.
TEST(MonoTargets, Bgra32SourcesMatchBgr24WhateverTheAlpha)
{
    const int32_t width = 7, height = 3;
    test_image bgr("BGR3", width, height);
    test_image bgra("BGR4", width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // The casts wrap large products: red at x = 6, y = 2 is 348, stored as 92. Both images
            // receive the same wrapped values.
            const auto b = static_cast<uint8_t>(37 * x + y), g = static_cast<uint8_t>(91 * y + x), r = static_cast<uint8_t>(x * y * 29);
            bgr.set_bgr(x, y, b, g, r);
            bgra.set_bgr(x, y, b, g, r, static_cast<uint8_t>(x * 40));
        }
    for (auto getter : kernel_tables()) {
        for (const auto& row : getter()) {
            // The two skipped targets are colour formats with a fourth channel, where the source's
            // alpha may matter.
            if (row.src != fourcc("BGR3") || row.dst == fourcc("BGR4") || row.dst == fourcc("RGB6"))
                continue;
            const std::string dst_name(reinterpret_cast<const char*>(&row.dst), 4);
            test_image from_bgr(dst_name, width, height);
            test_image from_bgra(dst_name, width, height);
            ASSERT_TRUE(convert(from_bgr, bgr)) << dst_name;
            ASSERT_TRUE(convert(from_bgra, bgra)) << dst_name;
            for (int32_t y = 0; y < height; ++y)
                EXPECT_EQ(line_of(from_bgr, y), line_of(from_bgra, y)) << dst_name;
        }
    }
}

} // namespace
} // namespace pixel_convert_test
