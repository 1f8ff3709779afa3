/*
 * Converts colours packed as alpha, blue, green, red from the top byte down into the value each
 * kind of layout stores. Alpha stays on top: luma gives alpha and Y, YUV gives alpha, V, U, Y, and
 * BGR swaps the red and blue bytes. That alpha decides whether a value is drawn.
 */
#include <img/overlay/native_colour.h>

#include <gtest/gtest.h>

namespace {

using namespace img_overlay;

struct colour_case
{
    uint32_t colour;
    uint32_t luma, yuv, bgr;
};

TEST(NativeColour, ConvertsOpaqueColoursExactly)
{
    const colour_case cases[] = {
        {0xFFFFFFFF, 0xFFFF, 0xFF8080FE, 0xFFFFFFFF},
        {0xFF000000, 0xFF00, 0xFF808000, 0xFF000000},
        {0xFF0000FF, 0xFF4C, 0xFFFF544B, 0xFFFF0000}, // red: luma 76, YUV (75, 84, 255)
        {0xFF00FF00, 0xFF95, 0xFF132A95, 0xFF00FF00}, // green: luma 149, YUV (149, 42, 19)
        {0xFFFF0000, 0xFF1D, 0xFF6BFF1C, 0xFF0000FF}, // blue: luma 29, YUV (28, 255, 107)
        {0x80123456, 0x803A, 0x8094683A, 0x80563412}, // half alpha is kept
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(luma_value(c.colour), c.luma) << std::hex << c.colour;
        EXPECT_EQ(yuv_value(c.colour), c.yuv) << std::hex << c.colour;
        EXPECT_EQ(bgr_value(c.colour), c.bgr) << std::hex << c.colour;
        EXPECT_TRUE(luma_drawn(c.luma));
        EXPECT_TRUE(yuv_or_bgr_drawn(c.yuv));
    }
}

TEST(NativeColour, AlphaZeroIsNotDrawn)
{
    // The second and third colours have non-zero colour bits, so only their alpha can make them
    // undrawn.
    for (const uint32_t colour : {0x00000000u, 0x00FFFFFFu, 0x000000FFu})
    {
        EXPECT_FALSE(luma_drawn(luma_value(colour)));
        EXPECT_FALSE(yuv_or_bgr_drawn(yuv_value(colour)));
        EXPECT_FALSE(yuv_or_bgr_drawn(bgr_value(colour)));
    }
}

} // namespace
