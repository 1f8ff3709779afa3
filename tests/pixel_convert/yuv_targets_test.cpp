/*
 * Checks conversions from BGR to packed YUV against exact bytes, then the views that present one
 * plane of a planar image as an image of its own. The conversion tests fill a source, convert it
 * into a target of the same size and compare whole lines. Small cases use worked bytes for chosen
 * colours, and the sweep recomputes 2^24 colours from the integer formulas. One U and one V serve
 * a group of 2 or 4 neighbouring pixels in a row. The plane views point into the image's block, so
 * the block must outlive them.
 */
#include "conversion_test_support.h"

#include <pixel_convert/portable/plane_view.h>

#include <img/pixel_format_info.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace pixel_convert_test {
namespace {

TEST(YuvTargets, Yuy2OfWhiteThenBlack)
{
    test_image src("BGR3", 2, 1);
    src.fill_bgr({{255, 255, 255}, {0, 0, 0}});
    test_image out("YUY2", 2, 1);
    ASSERT_TRUE(convert(out, src));
    // White gives Y = (29 + 150 + 76) * 255 >> 8 = 254, not 255, because the weights sum to 255
    // while the shift divides by 256. The U and V weights each sum to 1, so white gives (255 +
    // 32768) >> 8 = 128, the same as black.
    EXPECT_EQ(line_of(out, 0), bytes({254, 128, 0, 128}));
}

TEST(YuvTargets, WhiteAndBlackImages)
{
    struct uniform_case
    {
        uint8_t grey;
        std::vector<uint8_t> yuy2_pair;
    };
    for (const auto& [grey, pair] : {uniform_case{255, bytes({254, 128, 254, 128})}, uniform_case{0, bytes({0, 128, 0, 128})}}) {
        test_image src("BGR3", 6, 3);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 6; ++x)
                src.set_bgr(x, y, grey, grey, grey);
        test_image out("YUY2", 6, 3);
        ASSERT_TRUE(convert(out, src));
        for (int32_t y = 0; y < 3; ++y) {
            std::vector<uint8_t> expected;
            for (int i = 0; i < 3; ++i)
                expected.insert(expected.end(), pair.begin(), pair.end());
            EXPECT_EQ(line_of(out, y), expected);
        }
    }
}

TEST(YuvTargets, Y411OfRedGreenBlueWhite)
{
    test_image src("BGR3", 4, 1);
    src.fill_bgr({{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}});
    test_image y411("Y411", 4, 1);
    test_image y412("Y412", 4, 1);
    ASSERT_TRUE(convert(y411, src));
    ASSERT_TRUE(convert(y412, src));
    // The clamped U of red, green, blue and white is 84, 42, 255 and 128, and 509 / 4 = 127. V is
    // 255, 19, 107 and 128, again 509 / 4 = 127. Blue's U and red's V are 258 before the clamp;
    // taking the mean first would give 512 / 4 = 128, so these bytes fix the order: clamp, then
    // mean.
    EXPECT_EQ(line_of(y411, 0), bytes({127, 75, 149, 127, 28, 254}));
    EXPECT_EQ(line_of(y412, 0), bytes({75, 149, 127, 28, 254, 127}));
}

TEST(YuvTargets, RedClampsTheRedDifference)
{
    test_image src("BGR3", 2, 1);
    src.fill_bgr({{0, 0, 255}, {0, 0, 255}});
    test_image yuy2("YUY2", 2, 1);
    test_image uyvy("UYVY", 2, 1);
    ASSERT_TRUE(convert(yuy2, src));
    ASSERT_TRUE(convert(uyvy, src));
    // Red's V is (131 * 255 + 32768) >> 8 = 258, which a plain cast to a byte would turn into 2.
    EXPECT_EQ(line_of(yuy2, 0), bytes({75, 84, 75, 255}));
    EXPECT_EQ(line_of(uyvy, 0), bytes({84, 75, 255, 75}));
}

TEST(YuvTargets, EachRowHasItsOwnChroma)
{
    test_image src("BGR3", 2, 2);
    src.fill_bgr({{0, 0, 255}, {0, 0, 255}, {255, 255, 255}, {255, 255, 255}});
    test_image out("YUY2", 2, 2);
    ASSERT_TRUE(convert(out, src));
    // Chroma shared between the two rows would give U = (84 + 128) / 2 = 106 and V = (255 + 128) /
    // 2 = 191 in both lines.
    EXPECT_EQ(line_of(out, 0), bytes({75, 84, 75, 255}));
    EXPECT_EQ(line_of(out, 1), bytes({254, 128, 254, 128}));
}

// An incomplete last group stores what fits in the line: for "YUY2" the last pixel's Y and U.
TEST(YuvTargets, IncompleteLastGroupWritesOnlyInsideTheLine)
{
    // The mean divides by the pixels present, not by the full group: "Y411" of width 3 has U = (84
    // + 128 + 84) / 3 = 98 and V = (255 + 128 + 255) / 3 = 212. Its third Y belongs at offset 4,
    // past the line's 4 bytes, and is dropped.
    struct tail_case
    {
        std::string_view dst;
        int32_t width;
        std::vector<uint8_t> line;
    };
    // Pixels: red, then white, then red ...
    for (const auto& [dst, width, line] : {tail_case{"YUY2", 3, bytes({75, 106, 254, 191, 75, 84})},
                                           tail_case{"UYVY", 1, bytes({84, 75})},
                                           tail_case{"Y411", 1, bytes({84})},
                                           tail_case{"Y411", 3, bytes({98, 75, 254, 212})},
                                           tail_case{"Y412", 2, bytes({75, 254, 106})}}) {
        test_image src("BGR3", width, 1);
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t other = x % 2 == 0 ? 0 : 255;
            src.set_bgr(x, 0, other, other, 255);
        }
        test_image out(dst, width, 1, 6);
        ASSERT_TRUE(convert(out, src)) << dst;
        EXPECT_EQ(line_of(out, 0), line) << dst << " width " << width;
        // The comparison above covers only the line's own bytes, so a write beyond them needs this
        // separate check.
        EXPECT_TRUE(out.guard_intact()) << dst << " width " << width;
    }
}

// Every colour once, unrelated colours side by side, as a 4096 x 4096 image of each source: every layout
// holds the rule's Y of each pixel and the truncating mean of its group's clamped U and V, worked out here
// pixel by pixel from the formulas.
TEST(YuvTargets, EveryColourFollowsTheRuleInEveryLayout)
{
    constexpr int32_t side = 4096;
    // The offsets count bytes within one group, which takes group + 2 bytes: a Y for each pixel,
    // one U and one V.
    struct layout
    {
        std::string_view name;
        int group;
        std::vector<int> y_at;
        int u_at, v_at;
    };
    const layout layouts[] = {{"YUY2", 2, {0, 2}, 1, 3},
                              {"UYVY", 2, {1, 3}, 0, 2},
                              {"Y411", 4, {1, 2, 4, 5}, 0, 3},
                              {"Y412", 4, {0, 1, 3, 4}, 2, 5}};
    const auto colour_at = [](int32_t x, int32_t y) {
        // Multiplying by an odd number permutes the values modulo 2^24, which is also the number
        // of pixels. The product must stay unsigned, so that overflow wraps.
        return (static_cast<uint32_t>(y * side + x) * 0x9E3779B1u) & 0xFFFFFF; // odd factor: each colour once
    };
    struct yuv
    {
        int y, u, v;
    };
    const auto rule = [](uint32_t colour) {
        const int b = static_cast<int>(colour & 0xFF), g = static_cast<int>(colour >> 8 & 0xFF),
                  r = static_cast<int>(colour >> 16);
        // The numerators run from 32768 - 130 * 255 = -382 to 66173, so the shift gives -2 to 258
        // and both bounds are needed. Y stays within 0 to 254 without a clamp.
        const auto chroma = [](int numerator) { return std::clamp(numerator >> 8, 0, 255); };
        return yuv{(29 * b + 150 * g + 76 * r) >> 8, chroma(131 * b - 86 * g - 44 * r + 32768),
                   chroma(131 * r - 109 * g - 21 * b + 32768)};
    };
    for (std::string_view source : {"BGR3", "BGR4"}) {
        test_image src(source, side, side);
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x) {
                const uint32_t c = colour_at(x, y);
                // The last argument varies along the row but has no part in the expected bytes, so
                // it must not influence the output.
                src.set_bgr(x, y, static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16),
                            static_cast<uint8_t>(x * 7));
            }
        for (const auto& l : layouts) {
            test_image out(l.name, side, side);
            ASSERT_TRUE(convert(out, src)) << l.name;
            std::vector<uint8_t> expected(static_cast<size_t>(out.line_bytes()));
            for (int32_t y = 0; y < side; ++y) {
                // The side is a multiple of 2 and of 4, so each group is complete and its sums can
                // be divided by the full group size.
                for (int32_t g = 0; g < side / l.group; ++g) {
                    uint8_t* bytes = expected.data() + g * (l.group + 2);
                    int u = 0, v = 0;
                    for (int i = 0; i < l.group; ++i) {
                        const yuv p = rule(colour_at(g * l.group + i, y));
                        bytes[l.y_at[static_cast<size_t>(i)]] = static_cast<uint8_t>(p.y);
                        u += p.u;
                        v += p.v;
                    }
                    bytes[l.u_at] = static_cast<uint8_t>(u / l.group);
                    bytes[l.v_at] = static_cast<uint8_t>(v / l.group);
                }
                const auto line = out.line(y);
                ASSERT_TRUE(std::equal(line.begin(), line.end(), expected.begin())) << l.name << " <- " << source << " row " << y;
            }
        }
    }
}

TEST(PlaneView, ChromaPlaneOfI420)
{
    std::vector<uint8_t> block(static_cast<size_t>(img::image_size_for_fourcc(fourcc("I420"), 640, 480)));
    const auto image = img::allocate_image(img::img_type(fourcc("I420"), 640, 480), block.data());
    const auto view = pixel_convert::get_plane_as_image(image, 2);
    EXPECT_EQ(view.fourcc, fourcc("RAW1"));
    EXPECT_EQ(view.width, 320);
    EXPECT_EQ(view.height, 240);
    EXPECT_EQ(view.planes[0].data, image.planes[2].data);
    EXPECT_EQ(view.planes[0].pitch, image.planes[2].pitch);
    EXPECT_EQ(view.planes[1].data, nullptr);
    EXPECT_EQ(view.plane_count, 0);
    // The size counts whole rows by their pitch, for the 480 / 2 = 240 rows of the chroma plane.
    EXPECT_EQ(view.data_size, 240 * image.planes[2].pitch);
}

TEST(PlaneView, PlanesOfYuv444)
{
    std::vector<uint8_t> block(static_cast<size_t>(img::image_size_for_fourcc(fourcc("YU8p"), 64, 48)));
    auto image = img::allocate_image(img::img_type(fourcc("YU8p"), 64, 48), block.data());
    // Set on the image before the views are taken, so that the check below shows the view carrying
    // the flags over.
    image.flags = 3;
    const auto luma = pixel_convert::get_plane_as_image(image, 0);
    const auto chroma = pixel_convert::get_plane_as_image(image, 1);
    EXPECT_EQ(luma.fourcc, fourcc("Y800"));
    EXPECT_EQ(chroma.fourcc, fourcc("RAW1"));
    EXPECT_EQ(chroma.width, 64);
    EXPECT_EQ(chroma.height, 48);
    EXPECT_EQ(chroma.planes[0].data, image.planes[1].data);
    EXPECT_EQ(chroma.flags, 3u);
    EXPECT_EQ(pixel_convert::get_plane_as_image(image, 3).fourcc, 0u); // a plane the format lacks
}

} // namespace
} // namespace pixel_convert_test
