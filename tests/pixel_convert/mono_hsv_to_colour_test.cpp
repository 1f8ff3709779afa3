/*
 * Checks the conversions from HSV and from mono to colour by running them through
 * convert_by_backend and comparing pixels. HSV results are held against a few fixed colours and
 * against an integer reference written out in this file. Mono results are predicted from the
 * source sample by a shift, with a fixed alpha where the target has one. Parameterized cases cover
 * the formats, and single tests cover the exhaustive sweep and the full-scale edge.
 */
#include "backend_convert.h"

#include <gtest/gtest.h>

#include <array>


namespace pixel_convert_test {
namespace {

struct hsv_case
{
    uint8_t h, s, v;
    uint8_t blue, green, red;
};

class HsvToBgr : public testing::TestWithParam<hsv_case>
{};

// Two pixels of the same colour are converted, so a wrong source step, 3 bytes for "HSV3" or 4 for
// "HSV4", shows in the second one.
TEST_P(HsvToBgr, FromBothLayouts)
{
    const auto c = GetParam();
    for (std::string_view source : {"HSV3", "HSV4"}) {
        test_image src(source, 2, 1);
        for (int32_t x = 0; x < 2; ++x) {
            uint8_t* p = src.row(0) + (source == "HSV3" ? 3 : 4) * x;
            p[0] = c.h, p[1] = c.s, p[2] = c.v;
        }
        test_image dst("BGR4", 2, 1, 4);
        ASSERT_TRUE(convert_by_backend(dst, src)) << source;
        EXPECT_EQ(line_of(dst, 0), bytes({c.blue, c.green, c.red, 255, c.blue, c.green, c.red, 255})) << source;
        EXPECT_TRUE(dst.guard_intact());
    }
}

// Hue 85 scales to 85 x 128 + 42 = 10922, exactly 2 x 5461, so it starts sector 2 with no
// remainder and gives pure green.
INSTANTIATE_TEST_SUITE_P(Examples, HsvToBgr,
                         testing::Values(hsv_case{0, 0, 200, 200, 200, 200}, hsv_case{0, 255, 255, 0, 0, 255},
                                         hsv_case{85, 255, 255, 0, 255, 0},
                                         hsv_case{255, 255, 255, 0, 0, 255}, // the last hue wraps to sector 0
                                         hsv_case{170, 255, 255, 255, 0, 0}, hsv_case{0, 0, 0, 0, 0, 0}));

// The algorithm step by step, for every hue and saturation at values 0, 5 ... 255.
std::array<uint8_t, 3> reference_hsv_to_bgr(uint32_t h, uint32_t s, uint32_t v)
{
    // Spreads 0 to 255 over 0 to 32767: 255 x 128 + 127 = 32767. Products of two such values still
    // fit in 32 bits.
    const uint32_t H = h * 128 + (h >> 1), S = s * 128 + (s >> 1), V = v * 128 + (v >> 1);
    const uint32_t sector = H / 5461, f6 = (H % 5461) * 6;
    // The shift drops 15 bits for the saturation factor and 7 for the scaled value. With s = 0 and
    // v = 200, V is 25700 and (32767 x 25700) >> 22 gives 200 back.
    const uint32_t p = ((32767 - S) * V) >> 22;
    const uint32_t q = ((32767 - ((f6 * S) >> 15)) * V) >> 22;
    const uint32_t t = ((32767 - (((32767 - f6) * S) >> 15)) * V) >> 22;
    // These defaults serve sector 0 and also sector 6, which hue 255 reaches because 32767 / 5461
    // is 6.
    uint32_t r = v, g = t, b = p;
    if (sector == 1)
        r = q, g = v, b = p;
    else if (sector == 2)
        r = p, g = v, b = t;
    else if (sector == 3)
        r = p, g = q, b = v;
    else if (sector == 4)
        r = t, g = p, b = v;
    else if (sector == 5)
        r = v, g = p, b = q;
    return {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)};
}

TEST(HsvToBgr, MatchesTheStepByStepAlgorithm)
{
    // Hue runs along the columns and saturation down the rows, so one image holds all 65536 pairs
    // and is refilled for each value.
    test_image src("HSV3", 256, 256);
    test_image dst("BGR4", 256, 256);
    for (int v = 0; v < 256; v += 5) { // 0 to 255
        for (int y = 0; y < 256; ++y)
            for (int h = 0; h < 256; ++h) {
                uint8_t* p = src.row(y) + 3 * h;
                p[0] = static_cast<uint8_t>(h), p[1] = static_cast<uint8_t>(y), p[2] = static_cast<uint8_t>(v);
            }
        ASSERT_TRUE(convert_by_backend(dst, src));
        for (int y = 0; y < 256; ++y)
            for (int h = 0; h < 256; ++h) {
                const auto expected = reference_hsv_to_bgr(h, y, v);
                const uint8_t* p = dst.row(y) + 4 * h;
                ASSERT_TRUE(p[0] == expected[0] && p[1] == expected[1] && p[2] == expected[2] && p[3] == 255)
                    << "h " << h << " s " << y << " v " << v;
            }
    }
}

struct mono_case
{
    std::string_view dst;
    std::string_view src;
    int colour_shift; // the colour channel is the sample shifted left by this (right when negative)
    uint16_t alpha;   // unused for "BGR3"
};

class MonoToColour : public testing::TestWithParam<mono_case>
{};

// Rows of 37 pixels cover the vector part and the tail of every kernel.
TEST_P(MonoToColour, EveryChannelTakesTheSample)
{
    const auto c = GetParam();
    const int32_t width = 37, height = 2;
    const bool deep_source = c.src == "Y16 ";
    test_image src(c.src, width, height, 1);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // The largest value is 511 + 36 x 1777 + 29 = 64512, which fits 16 bits; an 8-bit
            // source keeps its low byte.
            const auto v = static_cast<uint16_t>(0x01FF + x * 1777 + y * 29);
            if (deep_source)
                src.set_u16(x, y, 0, v);
            else
                src.row(y)[x] = static_cast<uint8_t>(v);
        }
    test_image dst(c.dst, width, height, 3);
    ASSERT_TRUE(convert_by_backend(dst, src));
    const int pixel_bytes = c.dst == "BGR3" ? 3 : 4;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int v = deep_source ? src.u16(x, y) : src.row(y)[x];
            // A negative shift count is undefined in C++, so the sign selects the direction: -8
            // turns 0x12FF into 0x12.
            const int colour = c.colour_shift >= 0 ? v << c.colour_shift : v >> -c.colour_shift;
            for (int ch = 0; ch < (c.dst == "BGR3" ? 3 : 4); ++ch) {
                const int got = c.dst == "RGB6" ? dst.u16(x, y, ch) : dst.row(y)[pixel_bytes * x + ch];
                ASSERT_EQ(got, ch == 3 ? c.alpha : colour) << c.dst << " <- " << c.src << " at " << x << " channel " << ch;
            }
        }
    EXPECT_TRUE(dst.guard_intact());
}

INSTANTIATE_TEST_SUITE_P(Formats, MonoToColour,
                         testing::Values(mono_case{"BGR3", "Y800", 0, 0}, mono_case{"BGR4", "Y800", 0, 255},
                                         mono_case{"RGB6", "Y800", 8, 65535}, mono_case{"BGR3", "Y16 ", -8, 0},
                                         mono_case{"BGR4", "Y16 ", -8, 255}, mono_case{"RGB6", "Y16 ", 0, 65535}));

// The sample is shifted, not stretched: 0xFF becomes 0xFF00 with a zero low byte, while alpha is
// still filled to 0xFFFF.
TEST(MonoToColour, FullScaleEightBitIsNotFullScaleSixteen)
{
    test_image src("Y800", 1, 1);
    src.row(0)[0] = 0xFF;
    test_image dst("RGB6", 1, 1);
    ASSERT_TRUE(convert_by_backend(dst, src));
    EXPECT_EQ(dst.u16(0, 0, 0), 0xFF00);
    EXPECT_EQ(dst.u16(0, 0, 3), 0xFFFF);
}

} // namespace
} // namespace pixel_convert_test
