/*
 * Runs the portable kernels that read YUV images, or convert mono and YUV into one another, and
 * checks the bytes they write. A conversion normally goes through convert_yuv, which has
 * find_yuv_row search the listed tables for an entry that accepts both formats at the source's
 * size, and then calls that entry on the two descriptors. Expected colours come from worked
 * examples or from reference_bgr, a plain form of the integer rule; layout changes are checked by
 * chroma means and round trips. The guard bytes of image_buffer reveal writes outside the lines.
 */
#include "conversion_test_support.h"
#include "image_buffer.h"

#include <pixel_convert/portable/portable_tables.h>

#include <img/pixel_format_info.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <string>

// Conversions from YUV images to colour, Bayer and mono, and between the YUV layouts.
namespace pixel_convert_test {
namespace {

using namespace pixel_convert::portable;

// The tables are searched in this order and the first match wins, so an entry that accepts the
// same formats and size as an earlier one is never reached by the lookup.
constexpr pixel_convert::table_getter yuv_source_tables[] = {
    portable_yuv8p_to_bayer8_table, portable_yuv8p_to_i420_table,  portable_yuv8p_to_bgr_table,
    portable_yuv8p_to_mono8_table,  portable_yuy2_yuv8p_table,     portable_yuy2_to_i420_table,
    portable_yuv422_to_bgr_table,   portable_yuv422_to_mono8_table, portable_i420_to_bgr_table,
    portable_i420_mono8_table,      portable_yuv411_to_i420_table, portable_yuv411_to_bgr_table,
    portable_yuv411_to_mono8_table, portable_yuv411_yuv8p_table,   portable_yuv16p_to_bgr_table,
};

// The returned pointer outlives the local table object, so the getters must hand out views of
// lasting storage. NoKernelWritesPastItsLines also relies on this when it compares entry
// addresses.
const pixel_convert::conversion_entry* find_yuv_row(std::string_view dst, std::string_view src, int32_t width,
                                                    int32_t height)
{
    for (auto getter : yuv_source_tables) {
        const auto table = getter();
        if (auto* row = pixel_convert::find_conversion_entry(table.data(), table.size(),
                                                             img::img_type(fourcc(dst), width, height),
                                                             img::img_type(fourcc(src), width, height)))
            return row;
    }
    return nullptr;
}

// Only the source's size goes into the lookup, for both formats. The caller must therefore create
// dst with the same width and height, because nothing here compares them.
bool convert_yuv(image_buffer& dst, image_buffer& src)
{
    const auto* row = find_yuv_row(name_of(dst.code()), name_of(src.code()), src.width(), src.height());
    if (row == nullptr)
        return false;
    row->fn(dst.descriptor(), src.descriptor());
    return true;
}

// A "YU8p" image of one row whose pixels have these Y, U, V.
image_buffer yu8p_row(std::initializer_list<std::array<uint8_t, 3>> pixels)
{
    image_buffer image("YU8p", static_cast<int32_t>(pixels.size()), 1);
    int32_t x = 0;
    for (const auto& yuv : pixels) {
        // Each component has its own plane in YU8p, so one pixel is spread over three rows at the
        // same x.
        for (int p = 0; p < 3; ++p)
            image.row(p, 0)[x] = yuv[p];
        ++x;
    }
    return image;
}

// The integer rule written out from its definition, with a truncating division.
std::array<uint8_t, 3> reference_bgr(int y, int u, int v)
{
    // Neutral chroma of 128 leaves 31 in each numerator, for example 111 x 128 - 14177 = 31, and
    // the division by 64 drops it, so grey keeps its Y. For Y 128, U 255, V 0 blue is 22320 / 64 =
    // 348 and clamps to 255, green is 11316 / 64 = 176, and red is negative and clamps to 0.
    const auto channel = [](int numerator) { return static_cast<uint8_t>(std::clamp(numerator / 64, 0, 255)); };
    return {channel(64 * y + 111 * u - 14177), channel(64 * y - 21 * u - 45 * v + 8479), channel(64 * y + 88 * v - 11233)};
}

TEST(YuvSources, IntegerRuleExamples)
{
    struct rule_case
    {
        std::array<uint8_t, 3> yuv;
        std::vector<uint8_t> bgr;
    };
    const rule_case cases[] = {
        {{128, 128, 128}, bytes({128, 128, 128})},
        {{255, 128, 128}, bytes({255, 255, 255})},
        {{0, 128, 128}, bytes({0, 0, 0})},
        {{128, 255, 0}, bytes({255, 176, 0})},
    };
    for (const auto& [yuv, bgr] : cases) {
        // A single pixel has its own chroma here, so these cases test the arithmetic alone. The
        // four-byte target must give the same colour followed by an alpha of 255.
        auto src = yu8p_row({yuv});
        image_buffer bgr3("BGR3", 1, 1);
        image_buffer bgr4("BGR4", 1, 1);
        ASSERT_TRUE(convert_yuv(bgr3, src));
        ASSERT_TRUE(convert_yuv(bgr4, src));
        EXPECT_EQ(bgr3.line(0, 0), bgr);
        auto with_alpha = bgr;
        with_alpha.push_back(255);
        EXPECT_EQ(bgr4.line(0, 0), with_alpha);
    }
}

TEST(YuvSources, PackedPairsAndGroupsShareTheirChroma)
{
    image_buffer yuy2("YUY2", 2, 1);
    // The bytes are Y, U, Y, V, and UYVY below swaps each luma byte with its chroma neighbour.
    // Neutral chroma turns each pixel into grey of its own Y, so a mistaken byte position changes
    // the colour.
    yuy2.set_line(0, 0, bytes({200, 128, 50, 128}));
    image_buffer from_yuy2("BGR3", 2, 1);
    ASSERT_TRUE(convert_yuv(from_yuy2, yuy2));
    EXPECT_EQ(from_yuy2.line(0, 0), bytes({200, 200, 200, 50, 50, 50}));

    image_buffer uyvy("UYVY", 2, 1);
    uyvy.set_line(0, 0, bytes({128, 200, 128, 50}));
    image_buffer from_uyvy("BGR4", 2, 1);
    ASSERT_TRUE(convert_yuv(from_uyvy, uyvy));
    EXPECT_EQ(from_uyvy.line(0, 0), bytes({200, 200, 200, 255, 50, 50, 50, 255}));

    // U = 255, V = 0, Y = 128 everywhere: blue clamps to 255, red to 0, green is 176.
    const std::vector<uint8_t> clamped = bytes({255, 176, 0, 255, 176, 0, 255, 176, 0, 255, 176, 0});
    // Both layouts store four luma bytes and one U and V in six bytes, but at different places: U,
    // Y, Y, V, Y, Y for Y411 and Y, Y, U, Y, Y, V for Y412.
    for (const auto& [name, line] : {std::pair{"Y411", bytes({255, 128, 128, 0, 128, 128})},
                                     std::pair{"Y412", bytes({128, 128, 255, 128, 128, 0})}}) {
        image_buffer src(name, 4, 1);
        src.set_line(0, 0, line);
        image_buffer out("BGR3", 4, 1);
        ASSERT_TRUE(convert_yuv(out, src)) << name;
        EXPECT_EQ(out.line(0, 0), clamped) << name;
    }
}

TEST(YuvSources, I420BlockSharesOneChromaSample)
{
    image_buffer src("I420", 2, 2);
    src.set_line(0, 0, bytes({10, 20}));
    src.set_line(0, 1, bytes({30, 40}));
    // The chroma planes hold one byte each for the whole 2 x 2 block. All four pixels must use it,
    // including those of the second row.
    src.set_line(1, 0, bytes({255}));
    src.set_line(2, 0, bytes({0}));
    image_buffer out("BGR3", 2, 2);
    ASSERT_TRUE(convert_yuv(out, src));
    std::vector<uint8_t> expected;
    for (int y : {10, 20, 30, 40}) {
        for (uint8_t channel : reference_bgr(y, 255, 0))
            expected.push_back(channel);
    }
    // Joins the two output rows, so that they can be compared with the expected pixels listed in
    // row order.
    auto actual = out.line(0, 0);
    const auto lower = out.line(0, 1);
    actual.insert(actual.end(), lower.begin(), lower.end());
    EXPECT_EQ(actual, expected);
}

TEST(YuvSources, MonoFromPackedTakesTheLumaBytes)
{
    // Each byte equals its position counted from 1, so the expected luma lists name the positions
    // that are read. The two-pixel layouts use only the first four bytes.
    const std::vector<uint8_t> group = bytes({1, 2, 3, 4, 5, 6});
    struct mono_case
    {
        const char* name;
        int32_t width;
        std::vector<uint8_t> luma;
    };
    const mono_case cases[] = {
        {"YUY2", 2, bytes({1, 3})}, {"UYVY", 2, bytes({2, 4})}, {"Y411", 4, bytes({2, 3, 5, 6})}, {"Y412", 4, bytes({1, 2, 4, 5})}};
    for (const auto& [name, width, luma] : cases) {
        image_buffer src(name, width, 1);
        src.set_line(0, 0, std::vector<uint8_t>(group.begin(), group.begin() + (width == 2 ? 4 : 6)));
        image_buffer out("Y800", width, 1);
        ASSERT_TRUE(convert_yuv(out, src)) << name;
        EXPECT_EQ(out.line(0, 0), luma) << name;
    }
}

// The lookup must refuse sizes that would split a chroma group: a 4:1:1 width that is not a
// multiple of 4, an odd YUY2 width, or an odd height where I420 is involved. Y800 to I420 is
// refused at width 1, although an odd width of 3 is accepted in MonoToI420HasNeutralChroma.
TEST(YuvSources, SizesWithoutARow)
{
    struct size_case
    {
        const char* dst;
        const char* src;
        int32_t width;
        int32_t height;
    };
    for (const auto& [dst, src, width, height] :
         {size_case{"BGR3", "Y411", 6, 1}, size_case{"Y800", "Y412", 6, 1}, size_case{"I420", "Y411", 8, 3},
          size_case{"I420", "Y411", 6, 2}, size_case{"BGR3", "I420", 4, 3}, size_case{"BGR3", "YUY2", 3, 1},
          size_case{"I420", "Y800", 1, 2}, size_case{"I420", "YUY2", 2, 1}})
        EXPECT_EQ(find_yuv_row(dst, src, width, height), nullptr) << dst << " <- " << src << " " << width << "x" << height;
}

TEST(YuvSources, BayerTakesTheChannelOfEachSite)
{
    // Y = 128, U = 255, V = 0: blue 255, green 176, red 0.
    struct bayer_case
    {
        const char* name;
        std::array<uint8_t, 2> even_row; // sites of columns 0 and 1
        std::array<uint8_t, 2> odd_row;
    };
    // The three channels have distinct values, so each expected byte identifies its colour: 0 is
    // red, 176 green and 255 blue. The odd size of 3 x 3 also makes the kernel end in the middle
    // of a 2 x 2 cell, where column 2 repeats the colour of column 0.
    for (const auto& [name, even, odd] : {bayer_case{"RGGB", {0, 176}, {176, 255}}, bayer_case{"BA81", {255, 176}, {176, 0}},
                                          bayer_case{"GBRG", {176, 255}, {0, 176}}, bayer_case{"GRBG", {176, 0}, {255, 176}}}) {
        image_buffer src("YU8p", 3, 3);
        for (int32_t y = 0; y < 3; ++y) {
            src.set_line(0, y, bytes({128, 128, 128}));
            src.set_line(1, y, bytes({255, 255, 255}));
            src.set_line(2, y, bytes({0, 0, 0}));
        }
        image_buffer out(name, 3, 3);
        ASSERT_TRUE(convert_yuv(out, src)) << name;
        for (int32_t y = 0; y < 3; ++y) {
            const auto& sites = y % 2 == 0 ? even : odd;
            EXPECT_EQ(out.line(0, y), bytes({sites[0], sites[1], sites[0]})) << name << " row " << y;
        }
        EXPECT_TRUE(out.guard_intact());
    }
}

TEST(YuvSources, MonoFromPlanarCopiesPlaneZeroWhateverThePitches)
{
    image_buffer src("YU8p", 5, 3);
    src.fill_random(5);
    image_buffer out("Y800", 5, 3, 11);
    ASSERT_TRUE(convert_yuv(out, src));
    for (int32_t y = 0; y < 3; ++y)
        EXPECT_EQ(out.line(0, y), src.line(0, y));
    EXPECT_TRUE(out.guard_intact());
}

// With 16-bit planes the results are not the integer rule's: neutral chroma at mid grey gives
// green 32767, one below the other channels. The 8-bit targets hold the high byte of the 16-bit
// result without rounding, so 32767 becomes 127 and 7536 becomes 29.
TEST(YuvSources, FloatRuleExamples)
{
    struct float_case
    {
        std::array<uint16_t, 3> yuv;
        std::array<uint16_t, 3> rgb64_bgr;
        std::vector<uint8_t> bgr;
    };
    const float_case cases[] = {
        {{32768, 32768, 32768}, {32768, 32767, 32768}, bytes({128, 127, 128})},
        {{65535, 32768, 32768}, {65535, 65534, 65535}, bytes({255, 255, 255})},
        {{65535, 0, 0}, {7536, 65535, 19562}, bytes({29, 255, 76})},
    };
    for (const auto& [yuv, deep, bgr] : cases) {
        image_buffer src("YUGp", 1, 1);
        // The rows are byte pointers, so the 16-bit samples are copied in rather than written
        // through a cast pointer.
        for (int p = 0; p < 3; ++p)
            std::memcpy(src.row(p, 0), &yuv[p], 2);
        image_buffer rgb6("RGB6", 1, 1);
        image_buffer bgr3("BGR3", 1, 1);
        image_buffer bgr4("BGR4", 1, 1);
        ASSERT_TRUE(convert_yuv(rgb6, src));
        ASSERT_TRUE(convert_yuv(bgr3, src));
        ASSERT_TRUE(convert_yuv(bgr4, src));
        std::array<uint16_t, 4> samples{};
        std::memcpy(samples.data(), rgb6.row(0, 0), 8);
        // The 16-bit target stores blue, green and red, followed by a full alpha of 65535.
        EXPECT_EQ(samples, (std::array<uint16_t, 4>{deep[0], deep[1], deep[2], 65535}));
        EXPECT_EQ(bgr3.line(0, 0), bgr);
        auto with_alpha = bgr;
        with_alpha.push_back(255);
        EXPECT_EQ(bgr4.line(0, 0), with_alpha);
    }
}

// Images wider than one run of the kernels, against the integer rule applied pixel by pixel.
TEST(YuvSources, WideImagesFollowTheIntegerRule)
{
    constexpr int32_t width = 148;
    constexpr int32_t height = 4;
    struct source_case
    {
        const char* name;
        std::function<std::array<uint8_t, 3>(image_buffer&, int32_t, int32_t)> yuv_at;
    };
    // Builds a reader for a packed layout from the pixels and bytes per group and the byte
    // positions of Y, U and V. The returned lambda captures by value because it outlives these
    // parameters.
    const auto packed = [](std::array<int, 2> shape, std::array<int, 4> y_at, int u_at, int v_at) {
        return [=](image_buffer& image, int32_t x, int32_t y) {
            // The division has to come first, to find the start of the group. For Y412 and x = 6
            // the group starts at 6 / 4 x 6 = 6, and Y lies at 6 + 3 = 9, U at 8 and V at 11.
            const uint8_t* group = image.row(0, y) + x / shape[0] * shape[1];
            return std::array<uint8_t, 3>{group[y_at[x % shape[0]]], group[u_at], group[v_at]};
        };
    };
    const source_case sources[] = {
        {"YUY2", packed({2, 4}, {0, 2}, 1, 3)},
        {"UYVY", packed({2, 4}, {1, 3}, 0, 2)},
        {"Y411", packed({4, 6}, {1, 2, 4, 5}, 0, 3)},
        {"Y412", packed({4, 6}, {0, 1, 3, 4}, 2, 5)},
        {"YU8p", [](image_buffer& image, int32_t x, int32_t y) {
             return std::array<uint8_t, 3>{image.row(0, y)[x], image.row(1, y)[x], image.row(2, y)[x]};
         }},
        {"I420", [](image_buffer& image, int32_t x, int32_t y) {
             return std::array<uint8_t, 3>{image.row(0, y)[x], image.row(1, y / 2)[x / 2], image.row(2, y / 2)[x / 2]};
         }},
    };
    for (const auto& [name, yuv_at] : sources) {
        image_buffer src(name, width, height);
        src.fill_random(42);
        for (const char* target : {"BGR3", "BGR4", "Y800"}) {
            // Not every source has an entry for each of the three targets, so a missing pair is
            // passed over and does not fail the test.
            if (find_yuv_row(target, name, width, height) == nullptr)
                continue;
            image_buffer out(target, width, height);
            ASSERT_TRUE(convert_yuv(out, src));
            for (int32_t y = 0; y < height; ++y) {
                std::vector<uint8_t> expected;
                for (int32_t x = 0; x < width; ++x) {
                    const auto yuv = yuv_at(src, x, y);
                    // The mono target takes Y unchanged, so the colour rule does not apply.
                    if (std::string_view(target) == "Y800") {
                        expected.push_back(yuv[0]);
                        continue;
                    }
                    for (uint8_t channel : reference_bgr(yuv[0], yuv[1], yuv[2]))
                        expected.push_back(channel);
                    if (std::string_view(target) == "BGR4")
                        expected.push_back(255);
                }
                EXPECT_EQ(out.line(0, y), expected) << target << " <- " << name << " row " << y;
            }
        }
    }
}

// Every (Y, U, V) once, through each way the colour rows read chroma (per pair, per 2 x 2 block, per pixel):
// for each U an image 256 wide whose column x has Y = x and whose rows take V = 0 to 255. Nothing is written
// past the lines.
TEST(YuvSources, EveryYuvFollowsTheIntegerRule)
{
    struct source_case
    {
        const char* name;
        int32_t rows_per_v;
    };
    for (const source_case& source : {source_case{"YUY2", 1}, source_case{"I420", 2}, source_case{"YU8p", 1}}) {
        const char* const name = source.name;
        // For I420 each V needs two image rows, because its chroma planes have half the height.
        // The same number also divides x, since those planes have half the width as well.
        const int32_t rows_per_v = source.rows_per_v;
        const int32_t height = 256 * rows_per_v;
        const bool pairs = std::string_view(name) == "YUY2";
        image_buffer src(name, 256, height);
        // Where the U of pixel (x, y) lies; Y and V are written once.
        const auto u_of = [&](int32_t x, int32_t y) {
            // For YUY2 and x = 5 the pair starts at byte 8, so U is at 2 x 4 + 1 = 9; the loop
            // below puts Y at byte 10 and V at byte 11. Pixels that share a chroma sample write
            // the same byte again with the same value.
            return pairs ? src.row(0, y) + 2 * (x & ~1) + 1 : src.row(1, y / rows_per_v) + x / rows_per_v;
        };
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < 256; ++x) {
                const auto v = static_cast<uint8_t>(y / rows_per_v);
                if (pairs) {
                    src.row(0, y)[4 * (x / 2) + 2 * (x & 1)] = static_cast<uint8_t>(x);
                    src.row(0, y)[4 * (x / 2) + 3] = v;
                } else {
                    src.row(0, y)[x] = static_cast<uint8_t>(x);
                    src.row(2, y / rows_per_v)[x / rows_per_v] = v;
                }
            }
        for (const char* target : {"BGR3", "BGR4"}) {
            const int bytes = std::string_view(target) == "BGR3" ? 3 : 4;
            image_buffer out(target, 256, height);
            for (int u = 0; u < 256; ++u) {
                // Only U changes between rounds. Y and V stay from the setup above, so the kernels
                // must leave the source as it was.
                for (int32_t y = 0; y < height; ++y)
                    for (int32_t x = 0; x < 256; ++x)
                        *u_of(x, y) = static_cast<uint8_t>(u);
                ASSERT_TRUE(convert_yuv(out, src)) << target << " <- " << name;
                for (int32_t y = 0; y < height; ++y)
                    for (int32_t x = 0; x < 256; ++x) {
                        const auto expected = reference_bgr(x, u, y / rows_per_v);
                        const uint8_t* pixel = out.row(0, y) + bytes * x;
                        // A plain comparison replaces a test macro for each pixel, as there are
                        // over 16 million combinations per target. FAIL ends the test at the first
                        // mismatch and names its Y, U and V.
                        if (!std::equal(expected.begin(), expected.end(), pixel) || (bytes == 4 && pixel[3] != 255))
                            FAIL() << target << " <- " << name << ": Y " << x << " U " << u << " V " << y / rows_per_v;
                    }
            }
            EXPECT_TRUE(out.guard_intact()) << target << " <- " << name;
        }
    }
}

// Every row of the tables, at the small sizes it accepts, writes only inside its destination's lines.
TEST(YuvSources, NoKernelWritesPastItsLines)
{
    for (auto getter : yuv_source_tables) {
        for (const auto& row : getter()) {
            const std::string dst = name_of(row.dst);
            const std::string src = name_of(row.src);
            for (int32_t height : {1, 2, 3, 4, 6}) {
                for (int32_t width = 1; width <= 9; ++width) {
                    // Runs an entry only where the lookup would choose that very entry, compared
                    // by address. This skips sizes it does not accept and cases where an earlier
                    // entry takes precedence.
                    if (find_yuv_row(dst, src, width, height) != &row)
                        continue;
                    image_buffer from(src, width, height);
                    // The seed is different for each size tried and the same in every run, so a
                    // failure at one size can be reproduced.
                    from.fill_random(static_cast<uint32_t>(width * 10 + height));
                    image_buffer to(dst, width, height, 5);
                    row.fn(to.descriptor(), from.descriptor());
                    EXPECT_TRUE(to.guard_intact()) << dst << " <- " << src << " at " << width << "x" << height;
                }
            }
        }
    }
}

TEST(YuvLayouts, MonoToI420HasNeutralChroma)
{
    image_buffer src("Y800", 3, 2);
    src.set_line(0, 0, bytes({1, 2, 3}));
    src.set_line(0, 1, bytes({4, 5, 6}));
    image_buffer out("I420", 3, 2);
    ASSERT_TRUE(convert_yuv(out, src));
    EXPECT_EQ(out.line(0, 0), bytes({1, 2, 3}));
    EXPECT_EQ(out.line(0, 1), bytes({4, 5, 6}));
    // Width 3 gives a chroma row of one byte, so the third column has no sample of its own. The
    // value 128 is neutral and keeps the image grey when it is converted to colour.
    EXPECT_EQ(out.line(1, 0), bytes({128}));
    EXPECT_EQ(out.line(2, 0), bytes({128}));
    EXPECT_TRUE(out.guard_intact());

    image_buffer back("Y800", 3, 2);
    // A changed U must have no effect on the way back, because the mono target is taken from the Y
    // plane alone.
    out.set_line(1, 0, bytes({7}));
    ASSERT_TRUE(convert_yuv(back, out));
    EXPECT_EQ(back.line(0, 0), bytes({1, 2, 3}));
    EXPECT_EQ(back.line(0, 1), bytes({4, 5, 6}));
}

TEST(YuvLayouts, ChromaIsReducedByTruncatingMeans)
{
    image_buffer yu8p("YU8p", 2, 2);
    yu8p.set_line(0, 0, bytes({9, 8}));
    yu8p.set_line(0, 1, bytes({7, 6}));
    yu8p.set_line(1, 0, bytes({1, 2}));
    yu8p.set_line(1, 1, bytes({3, 4}));
    yu8p.set_line(2, 0, bytes({10, 13}));
    yu8p.set_line(2, 1, bytes({10, 13}));
    image_buffer i420("I420", 2, 2);
    ASSERT_TRUE(convert_yuv(i420, yu8p));
    EXPECT_EQ(i420.line(0, 0), bytes({9, 8}));
    EXPECT_EQ(i420.line(0, 1), bytes({7, 6}));
    EXPECT_EQ(i420.line(1, 0), bytes({2}));  // 10 >> 2
    EXPECT_EQ(i420.line(2, 0), bytes({11})); // 46 >> 2

    image_buffer yuy2("YUY2", 2, 2);
    ASSERT_TRUE(convert_yuv(yuy2, yu8p));
    // YUY2 keeps chroma for every row, so only the two pixels side by side are averaged: (1 + 2)
    // >> 1 = 1 and (10 + 13) >> 1 = 11. The second row does not contribute.
    EXPECT_EQ(yuy2.line(0, 0), bytes({9, 1, 8, 11})); // U (1 + 2) >> 1, V (10 + 13) >> 1

    image_buffer pairs("YUY2", 2, 2);
    pairs.set_line(0, 0, bytes({1, 100, 2, 50}));
    pairs.set_line(0, 1, bytes({3, 101, 4, 53}));
    image_buffer from_pairs("I420", 2, 2);
    ASSERT_TRUE(convert_yuv(from_pairs, pairs));
    EXPECT_EQ(from_pairs.line(0, 0), bytes({1, 2}));
    EXPECT_EQ(from_pairs.line(0, 1), bytes({3, 4}));
    // YUY2 already shares chroma between two columns, so only the rows remain to be averaged: (100
    // + 101) >> 1 = 100 and (50 + 53) >> 1 = 51.
    EXPECT_EQ(from_pairs.line(1, 0), bytes({100}));
    EXPECT_EQ(from_pairs.line(2, 0), bytes({51}));

    // One 4:1:1 sample covers two 4:2:0 columns.
    image_buffer groups("Y412", 4, 2);
    groups.set_line(0, 0, bytes({1, 2, 20, 3, 4, 40}));
    groups.set_line(0, 1, bytes({5, 6, 23, 7, 8, 45}));
    image_buffer from_groups("I420", 4, 2);
    ASSERT_TRUE(convert_yuv(from_groups, groups));
    EXPECT_EQ(from_groups.line(0, 0), bytes({1, 2, 3, 4}));
    EXPECT_EQ(from_groups.line(0, 1), bytes({5, 6, 7, 8}));
    // The means of the two rows are (20 + 23) >> 1 = 21 and (40 + 45) >> 1 = 42, and each is
    // written twice to fill both chroma columns.
    EXPECT_EQ(from_groups.line(1, 0), bytes({21, 21}));
    EXPECT_EQ(from_groups.line(2, 0), bytes({42, 42}));
}

// Through the full-resolution planar layout and back: the packed layouts come back exactly, luma always.
TEST(YuvLayouts, RoundTripsThroughPlanarKeepLuma)
{
    constexpr int32_t width = 136;
    constexpr int32_t height = 4;
    for (const char* name : {"Y411", "Y412", "YUY2"}) {
        image_buffer src(name, width, height);
        src.fill_random(7);
        image_buffer planar("YU8p", width, height);
        image_buffer back(name, width, height);
        ASSERT_TRUE(convert_yuv(planar, src)) << name;
        // Expansion repeats a chroma sample over its group, and the mean of equal values is that
        // value, so chroma survives the trip without loss. This would not hold if planar data with
        // differing chroma came first.
        ASSERT_TRUE(convert_yuv(back, planar)) << name;
        image_buffer i420("I420", width, height);
        ASSERT_TRUE(convert_yuv(i420, planar));
        image_buffer direct_i420("I420", width, height);
        image_buffer luma("Y800", width, height);
        ASSERT_TRUE(convert_yuv(luma, src));
        for (int32_t y = 0; y < height; ++y) {
            EXPECT_EQ(back.line(0, y), src.line(0, y)) << name;
            EXPECT_EQ(i420.line(0, y), luma.line(0, y)) << name;
            EXPECT_EQ(planar.line(0, y), luma.line(0, y)) << name;
        }
        // The direct conversion is optional. Where it exists it must match the planar route in
        // every plane: rows with U 100 and 101 give 201 >> 1 = 100 directly, and 402 >> 2 = 100
        // from the four repeated samples.
        if (convert_yuv(direct_i420, src)) { // the direct road reduces the same chroma
            // Plane 0 has the full height, while the two chroma planes have half as many rows.
            for (int p = 0; p < 3; ++p)
                for (int32_t y = 0; y < (p == 0 ? height : height / 2); ++y)
                    EXPECT_EQ(direct_i420.line(p, y), i420.line(p, y)) << name << " plane " << p;
        }
    }
}

TEST(YuvLayouts, PlanarThroughY411TakesEachGroupsMean)
{
    image_buffer planar("YU8p", 4, 1);
    planar.set_line(0, 0, bytes({1, 2, 3, 4}));
    planar.set_line(1, 0, bytes({10, 11, 12, 14}));
    planar.set_line(2, 0, bytes({0, 0, 0, 3}));
    image_buffer y411("Y411", 4, 1);
    ASSERT_TRUE(convert_yuv(y411, planar));
    // U is (10 + 11 + 12 + 14) >> 2 = 11 and V is 3 >> 2 = 0, as the remainder is dropped. The way
    // back repeats these means over all four pixels, so the original chroma is lost while the luma
    // returns unchanged.
    EXPECT_EQ(y411.line(0, 0), bytes({11, 1, 2, 0, 3, 4}));
    image_buffer back("YU8p", 4, 1);
    ASSERT_TRUE(convert_yuv(back, y411));
    EXPECT_EQ(back.line(0, 0), bytes({1, 2, 3, 4}));
    EXPECT_EQ(back.line(1, 0), bytes({11, 11, 11, 11}));
    EXPECT_EQ(back.line(2, 0), bytes({0, 0, 0, 0}));
}

} // namespace
} // namespace pixel_convert_test
