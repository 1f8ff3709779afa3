/*
 * Converts colour images to Bayer mosaics and checks that each site takes the right channel of its
 * own pixel and that the samples are aligned and packed as the target format wants. Small images
 * are compared with bytes worked out by hand. Wide ones are compared with a second conversion of
 * the same picture, to another depth or by way of "RGB6", so that block code and row tails must
 * agree. One test asks find_row directly which sizes have a conversion.
 */
#include "conversion_test_support.h"

#include <pixel_convert/portable/portable_tables.h>

#include <gtest/gtest.h>

#include <string>

namespace pixel_convert_test {
namespace {

TEST(BayerTargets, OnePixelTakesTheChannelOfItsSite)
{
    struct bayer_case
    {
        std::string_view dst;
        uint8_t expected;
    };
    // The only pixel is the top left site, so it takes the first colour of the pattern. The fill
    // order is blue, green, red: "RGGB" must give 30, "BA81", which starts with blue, 10, and the
    // two patterns that start with green 20.
    for (auto [dst, expected] : {bayer_case{"RGGB", 30}, bayer_case{"GBRG", 20}, bayer_case{"BA81", 10},
                                 bayer_case{"GRBG", 20}}) {
        for (std::string_view source : {"BGR3", "BGR4"}) {
            test_image src(source, 1, 1);
            src.fill_bgr({{10, 20, 30}});
            test_image out(dst, 1, 1);
            ASSERT_TRUE(convert(out, src)) << dst;
            EXPECT_EQ(out.line(0)[0], expected) << dst << " <- " << source;
        }
    }
}

TEST(BayerTargets, SixteenBitMosaicOfAnOddSizedImageWritesEverySample)
{
    test_image src("BGR3", 3, 3);
    // Blue stays within 0 to 22, green within 100 to 122 and red within 200 to 222, so a wrong
    // channel shows at once, and a sample from a neighbouring pixel differs as well.
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            src.set_bgr(x, y, static_cast<uint8_t>(10 * x + y), static_cast<uint8_t>(100 + 10 * x + y),
                        static_cast<uint8_t>(200 + 10 * x + y));
    test_image bg16("BG16", 3, 3, 2);
    test_image ba81("BA81", 3, 3, 2);
    ASSERT_TRUE(convert(bg16, src));
    ASSERT_TRUE(convert(ba81, src));
    constexpr int channel_of[2][2] = {{0, 1}, {1, 2}}; // B G / G R
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            // The table entry is the byte offset inside a BGR pixel. At column 1, row 1 it is 2,
            // red, with the value 200 + 10 + 1 = 211; the 16-bit mosaic must hold 211 << 8 = 54016
            // there. The third column and row start the pattern again.
            const uint8_t value = src.row(y)[3 * x + channel_of[y % 2][x % 2]];
            EXPECT_EQ(bg16.u16(x, y), value << 8) << x << "," << y;
            EXPECT_EQ(ba81.line(y)[x], value) << x << "," << y;
        }
    }
    EXPECT_TRUE(bg16.guard_intact());
    EXPECT_TRUE(ba81.guard_intact());
}

// Rows wider than the kernels' blocks, with a tail: every 8-bit site is the 16-bit site's high byte, in all
// phases.
TEST(BayerTargets, EightBitMosaicIsTheSixteenBitOneShiftedDown)
{
    const int32_t width = 150, height = 5;
    for (std::string_view source : {"BGR3", "BGR4"}) {
        test_image src(source, width, height);
        // The casts wrap modulo 256. The factors of x are odd, so within a row of 150 pixels no
        // channel repeats a value, and a block that reads from a shifted position cannot match by
        // chance.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                src.set_bgr(x, y, static_cast<uint8_t>(x * 5 + y), static_cast<uint8_t>(x * 11 + 3 * y + 1),
                            static_cast<uint8_t>(x * 17 + 7 * y + 2), static_cast<uint8_t>(x));
        struct phase_pair
        {
            std::string_view eight, sixteen;
        };
        // Both names of a pair stand for the same phase, even where they look unrelated, as with
        // "GRBG" and "BA16".
        for (auto [eight, sixteen] : {phase_pair{"BA81", "BG16"}, phase_pair{"GBRG", "GB16"},
                                      phase_pair{"GRBG", "BA16"}, phase_pair{"RGGB", "RG16"}}) {
            test_image narrow(eight, width, height, 3);
            test_image deep(sixteen, width, height);
            ASSERT_TRUE(convert(narrow, src) && convert(deep, src)) << eight;
            // Comparing the shifted byte with the whole 16-bit sample also demands that the low
            // byte of the deep mosaic is zero.
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    ASSERT_EQ(narrow.line(y)[x] << 8, deep.u16(x, y)) << eight << " <- " << source << " at " << x << "," << y;
            EXPECT_TRUE(narrow.guard_intact()) << eight;
        }
    }
}

// Every deep and packed mosaic of an 8-bit colour image equals the one of the same image in "RGB6", whose
// kernels sample pixel by pixel.
TEST(BayerTargets, WideDeepMosaicsFromEightBitPixelsMatchTheRgb64Ones)
{
    const int32_t width = 148, height = 3; // two blocks and a tail, whole groups of four
    for (std::string_view source : {"BGR3", "BGR4"}) {
        test_image src(source, width, height);
        src.fill_ramps();
        test_image rgb64("RGB6", width, height);
        // Widening fills only the high byte of each 16-bit sample, so both sources hold the same
        // picture and their mosaics can be compared byte for byte.
        ASSERT_TRUE(convert(rgb64, src));
        int32_t compared = 0;
        // Going through the converter's own table brings a newly added target under test without a
        // change to this loop.
        for (const auto& row : pixel_convert::portable::portable_bgr_to_bayer_deep_table()) {
            if (row.src != fourcc(source))
                continue;
            // The code's four bytes, read in memory order, are the characters of the format name;
            // this relies on the first character being stored at the lowest address.
            const std::string dst(reinterpret_cast<const char*>(&row.dst), 4);
            test_image direct(dst, width, height, 2);
            test_image through_rgb64(dst, width, height);
            ASSERT_TRUE(convert(direct, src) && convert(through_rgb64, rgb64)) << dst;
            for (int32_t y = 0; y < height; ++y)
                EXPECT_EQ(line_of(direct, y), line_of(through_rgb64, y)) << dst << " <- " << source;
            EXPECT_TRUE(direct.guard_intact()) << dst;
            ++compared;
        }
        // Without a fixed count the loop would pass even if the table had no rows for this source.
        // The number has to follow when targets are added or removed.
        EXPECT_EQ(compared, 32) << source;
    }
}

TEST(BayerTargets, DeepSamplesFromSixteenAndEightBitRed)
{
    struct depth_case
    {
        std::string_view dst;
        uint16_t from_rgb64;
        uint16_t from_bgr24;
    };
    test_image rgb64("RGB6", 1, 1);
    rgb64.set_u16(0, 0, 2, 0xFFFF);
    test_image bgr("BGR3", 1, 1);
    bgr.fill_bgr({{0, 0, 255}});
    // Deep samples sit in the low bits of their 16-bit word. An 8-bit red of 255 counts as 0xFF00:
    // shifted right by 6 it is 0x03FC, by 4 it is 0x0FF0. Full 16-bit red fills the low bits too,
    // giving 0x03FF and 0x0FFF.
    for (auto [dst, from_rgb64, from_bgr24] : {depth_case{"RG10", 0x03FF, 0x03FC}, depth_case{"RG12", 0x0FFF, 0x0FF0},
                                               depth_case{"RG16", 0xFFFF, 0xFF00}}) {
        test_image a(dst, 1, 1);
        test_image b(dst, 1, 1);
        ASSERT_TRUE(convert(a, rgb64)) << dst;
        ASSERT_TRUE(convert(b, bgr)) << dst;
        EXPECT_EQ(a.u16(0, 0), from_rgb64) << dst;
        EXPECT_EQ(b.u16(0, 0), from_bgr24) << dst;
    }
}

TEST(BayerTargets, MipiTenBitFromBgr24PacksTheEightBitValuesAndAZeroByte)
{
    test_image src("BGR3", 4, 2);
    src.fill_bgr({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}, {19, 20, 21}, {22, 23, 24}});
    test_image out("GBAP", 4, 2);
    // Four samples take five bytes: the upper eight bits of each, then one byte with the four
    // pairs of low bits. Samples from an 8-bit source have no low bits, so the fifth byte is 0.
    ASSERT_TRUE(convert(out, src));
    EXPECT_EQ(line_of(out, 0), bytes({2, 4, 8, 10, 0}));     // G B G B
    EXPECT_EQ(line_of(out, 1), bytes({15, 17, 21, 23, 0}));  // R G R G
}

TEST(BayerTargets, LsbFirstTwelveBitFromRgb64)
{
    test_image src("RGB6", 2, 1);
    src.set_u16(0, 0, 0, 0xABCD); // blue at the even column of an even row
    src.set_u16(1, 0, 1, 0x1234); // green next to it
    test_image out("BGCp", 2, 1);
    // The samples are cut to their upper 12 bits, 0xABC and 0x123. The first byte takes the low
    // eight bits of the first sample, 0xBC; the second joins its top nibble A with the low nibble
    // 3 of the next sample, 0x3A; the third is 0x12.
    ASSERT_TRUE(convert(out, src));
    EXPECT_EQ(line_of(out, 0), bytes({0xBC, 0x3A, 0x12}));
}

TEST(BayerTargets, TwelveBitPackingsOfEightBitSamplesHaveZeroLowNibbles)
{
    test_image src("BGR3", 2, 1);
    src.fill_bgr({{0, 0xAB, 0}, {0, 0, 0xCD}}); // "GRCP": green, then red
    test_image packed("GRCP", 2, 1);
    test_image mipi("GRDP", 2, 1);
    ASSERT_TRUE(convert(packed, src));
    ASSERT_TRUE(convert(mipi, src));
    // The two layouts differ in where the byte with both low nibbles goes: between the high bytes
    // for "GRCP", after them for "GRDP". It is zero here because the samples are 0xAB0 and 0xCD0.
    EXPECT_EQ(line_of(packed, 0), bytes({0xAB, 0x00, 0xCD}));
    EXPECT_EQ(line_of(mipi, 0), bytes({0xAB, 0xCD, 0x00}));
}

TEST(BayerTargets, TenBitStreamPackingOfFourValues)
{
    test_image src("RGB6", 4, 1);
    // "RGAp" even row: R G R G; 10-bit values 0x3FF, 0x001, 0x2AA, 0x155.
    const uint16_t values[] = {0x3FF, 0x001, 0x2AA, 0x155};
    // The shift by 6 puts each 10-bit value at the top of its 16-bit sample. Even columns set red
    // and odd columns green, the channels this row of the pattern picks.
    for (int32_t x = 0; x < 4; ++x)
        src.set_u16(x, 0, x % 2 == 0 ? 2 : 1, static_cast<uint16_t>(values[x] << 6));
    test_image out("RGAp", 4, 1);
    ASSERT_TRUE(convert(out, src));
    // Bits are filled from the lowest up. The second byte holds the top two bits of 0x3FF and,
    // above them, the low six of 0x001: 3 + 4 = 0x07. The fourth holds 0x2AA >> 4 = 0x2A plus the
    // low two bits of 0x155 on top, 0x40, which makes 0x6A.
    EXPECT_EQ(line_of(out, 0), bytes({0xFF, 0x07, 0xA0, 0x6A, 0x55}));
}

TEST(BayerTargets, PackedRowsFromRgb64NeedWholeGroups)
{
    const uint32_t rgb64 = fourcc("RGB6");
    // From "RGB6" a 10-bit packed row needs a width divisible by 4 and a 12-bit one an even width,
    // while the height may be odd. The same 10-bit target accepts width 7 from "BGR3". "BA81" has
    // no row from "RGB6" even at 4x4.
    EXPECT_EQ(find_row(fourcc("BGAP"), rgb64, 6, 2), nullptr);
    EXPECT_EQ(find_row(fourcc("BGAP"), rgb64, 7, 2), nullptr);
    EXPECT_NE(find_row(fourcc("BGAP"), rgb64, 8, 3), nullptr);
    EXPECT_EQ(find_row(fourcc("GRCP"), rgb64, 3, 1), nullptr);
    EXPECT_NE(find_row(fourcc("GRCP"), rgb64, 2, 1), nullptr);
    EXPECT_NE(find_row(fourcc("BGAP"), fourcc("BGR3"), 7, 3), nullptr);
    EXPECT_EQ(find_row(fourcc("BA81"), rgb64, 4, 4), nullptr);
}

TEST(BayerTargets, OddHeightUsesThePatternsFirstRowForTheLastRow)
{
    test_image src("RGB6", 8, 3);
    // Each channel is constant over the whole image, 4096, 8192 and 12288, so a sample's value
    // alone tells which channel was taken.
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 8; ++x)
            for (int c = 0; c < 3; ++c)
                src.set_u16(x, y, c, static_cast<uint16_t>((c + 1) << 12));
    test_image out("BG16", 8, 3);
    ASSERT_TRUE(convert(out, src));
    EXPECT_EQ(out.u16(0, 2), 1 << 12); // blue
    EXPECT_EQ(out.u16(1, 2), 2 << 12); // green
    EXPECT_EQ(out.u16(1, 1), 3 << 12); // red on the odd row
}

TEST(BayerTargets, PaddedSourceConvertsLikeATightOne)
{
    test_image tight("BGR3", 5, 3);
    // The spare bytes after each line make the distance between rows larger than three times the
    // width. A kernel that stepped by the width would read wrong pixels from the second row on.
    // The width of 5 also leaves half a group at the end of each 12-bit row.
    test_image padded("BGR3", 5, 3, 7);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            tight.set_bgr(x, y, static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + y));
            padded.set_bgr(x, y, static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + y));
        }
    test_image a("RGCP", 5, 3);
    test_image b("RGCP", 5, 3, 3);
    ASSERT_TRUE(convert(a, tight));
    ASSERT_TRUE(convert(b, padded));
    for (int32_t y = 0; y < 3; ++y)
        EXPECT_EQ(line_of(a, y), line_of(b, y));
    EXPECT_TRUE(b.guard_intact());
}

} // namespace
} // namespace pixel_convert_test
