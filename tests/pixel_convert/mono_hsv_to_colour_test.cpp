#include "backend_convert.h"

#include <gtest/gtest.h>


namespace pixel_convert_test {
namespace {

struct hsv_case
{
    uint8_t h, s, v;
    uint8_t blue, green, red;
};

class HsvToBgr : public testing::TestWithParam<hsv_case>
{};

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

INSTANTIATE_TEST_SUITE_P(Examples, HsvToBgr,
                         testing::Values(hsv_case{0, 0, 200, 200, 200, 200}, hsv_case{0, 255, 255, 0, 0, 255},
                                         hsv_case{85, 255, 255, 0, 255, 0},
                                         hsv_case{255, 255, 255, 0, 0, 255}, // the last hue wraps to sector 0
                                         hsv_case{170, 255, 255, 255, 0, 0}, hsv_case{0, 0, 0, 0, 0, 0}));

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
