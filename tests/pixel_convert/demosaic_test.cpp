/*
 * Checks the portable edge and matrix demosaics in two ways: against pixel values worked out by
 * hand, and against pixel-by-pixel models that must match byte for byte. A test fills a Bayer
 * source with a constant or with repeatable noise, runs a kernel that it names directly or looks
 * up by the two image types, and compares the destination. The edge rules reach one row and column
 * around a pixel and the matrix rules reach two, which explains the minimum sizes, repeated border
 * columns and stripe positions used here. Each test builds its own images, so no state passes
 * between them.
 */
#include "demosaic_test_support.h"

#include <pixel_convert/portable/demosaic_kernels.h>
#include <pixel_convert/portable/portable_registry.h>

#include <img/img_descriptor.h>
#include <img/img_type.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace {

using namespace pixel_convert;
using namespace pixel_convert::portable;
using namespace demosaic_test;
using pixel_convert_test::fourcc;
using pixel_convert_test::test_image;

// The lookup refuses a size by returning null, so a caller must test the pointer before calling
// it. Both demosaics need even sides, because the Bayer pattern repeats every 2 x 2 samples.
TEST(DemosaicTables, SizesTheRowsAccept)
{
    const auto edge = [](int32_t w, int32_t h) {
        return portable_find_by_edge(img::img_type(fourcc("BGR3"), w, h), img::img_type(fourcc("RGGB"), w, h));
    };
    // Width 4 leaves columns 1 and 2 with neighbours on both sides; at width 2 each column is a
    // border, so there is no inner column to repeat.
    EXPECT_NE(edge(4, 2), nullptr);
    EXPECT_EQ(edge(4, 3), nullptr);
    EXPECT_EQ(edge(5, 2), nullptr);
    EXPECT_EQ(edge(2, 2), nullptr);
    const auto matrix = [](const char* dst, int32_t w, int32_t h) {
        return portable_find_by_matrix(img::img_type(fourcc(dst), w, h), img::img_type(fourcc("GRBG"), w, h));
    };
    // Width 8 passes and the even width 6 fails, so it is the minimum and not the parity that
    // rejects 6. The sizes 9 x 4 and 8 x 5 fail for parity alone.
    for (const char* dst : {"YU8p", "BGR4", "BGR3", "I420"}) {
        EXPECT_NE(matrix(dst, 8, 4), nullptr) << dst;
        EXPECT_NE(matrix(dst, 10, 4), nullptr) << dst;
        EXPECT_NE(matrix(dst, 8, 6), nullptr) << dst;
        EXPECT_EQ(matrix(dst, 9, 4), nullptr) << dst;
        EXPECT_EQ(matrix(dst, 8, 5), nullptr) << dst;
        EXPECT_EQ(matrix(dst, 6, 4), nullptr) << dst;
    }
    // 16-bit sources have their own set of destinations. Only "BGR4" is shared with the 8-bit
    // list, so the source type must take part in choosing the kernel.
    for (const char* dst : {"YUGp", "BGR4", "RGB6", "Y16 "})
        EXPECT_NE(portable_find_by_matrix(img::img_type(fourcc(dst), 8, 4), img::img_type(fourcc("BA16"), 8, 4)),
                  nullptr)
            << dst;
}

struct edge_grey_case
{
    const char* dst;
    const char* src;
    // Chooses between default_colour_matrix() and neutral parameters.
    bool matrix;
};

class EdgeDemosaicGrey : public ::testing::TestWithParam<edge_grey_case> {};

// A flat image must stay flat whichever neighbours are averaged. The colour matrix keeps grey too,
// because each of its rows sums to 1: in 64ths the entries are 90, -13 and -13, so 100 becomes
// (9000 - 1300 - 1300) / 64 = 100.
TEST_P(EdgeDemosaicGrey, UniformGreyStaysGrey)
{
    const auto& c = GetParam();
    test_image src(c.src, 6, 4);
    for (int y = 0; y < 4; ++y)
        std::memset(src.row(y), 100, 6);
    test_image dst(c.dst, 6, 4, 5);
    const auto fn = portable_find_by_edge(dst.type(), src.type());
    ASSERT_NE(fn, nullptr);
    fn(dst.descriptor(), src.descriptor(), c.matrix ? default_colour_matrix() : transform_params{});
    const int bytes = std::string_view(c.dst) == "BGR4" ? 4 : 3;
    // Counts bytes, not pixels. With four bytes per pixel, each byte whose index leaves 3 on
    // division by 4 is the alpha and must be 255; the colour bytes keep the source value 100.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6 * bytes; ++x)
            EXPECT_EQ(dst.row(y)[x], x % 4 == 3 && bytes == 4 ? 255 : 100) << x << "," << y;
    EXPECT_TRUE(dst.guard_intact());
}

// Each of the four Bayer phases appears once, and each destination layout runs both with and
// without the colour matrix.
INSTANTIATE_TEST_SUITE_P(Phases, EdgeDemosaicGrey,
                         ::testing::Values(edge_grey_case{"BGR3", "RGGB", false}, edge_grey_case{"BGR3", "BA81", true},
                                           edge_grey_case{"BGR4", "GBRG", false},
                                           edge_grey_case{"BGR4", "GRBG", true}));

// Green at the red site (2, 2) of an "RGGB" image follows the flatter direction.
TEST(EdgeDemosaic, GreenAtColourSitesFollowsTheFlatterDirection)
{
    // The first case differs by 2 across and 40 down, so green is (100 + 102) / 2 = 101. The
    // second differs by 80 across and 4 down, giving (40 + 44) / 2 = 42. The third ties at 20 and
    // averages the four samples: 100 / 4 = 25.
    const struct
    {
        uint8_t left, right, up, down, green;
    } cases[] = {{100, 102, 10, 50, 101}, {10, 90, 40, 44, 42}, {10, 30, 20, 40, 25}};
    for (const auto& c : cases) {
        test_image src("RGGB", 6, 4);
        for (int y = 0; y < 4; ++y)
            std::memset(src.row(y), 100, 6);
        // These are the four direct neighbours of the site. The site itself and its diagonals stay
        // at 100, so only these values can move the green result.
        src.row(2)[1] = c.left, src.row(2)[3] = c.right, src.row(1)[2] = c.up, src.row(3)[2] = c.down;
        test_image dst("BGR3", 6, 4);
        edge_demosaic_to_bgr3(dst.descriptor(), src.descriptor(), transform_params{});
        // Pixels are stored blue, green, red, so byte 3 * 2 + 1 is the green of column 2.
        EXPECT_EQ(dst.row(2)[3 * 2 + 1], c.green) << int(c.left) << " " << int(c.right);
        EXPECT_EQ(dst.row(2)[3 * 2 + 2], 100); // its own red
    }
}

// Smoothing replaces a green sample only if it is switched on and the upper left neighbour is
// within 6 of both the upper right and the lower left one. Differences of 6 and 7 test both sides
// of that limit.
TEST(EdgeDemosaic, SmoothingNeedsFlatDiagonals)
{
    // The green site (2, 1) of an "RGGB" image: sample 50, its upper neighbours differ by 6 or 7.
    for (const int difference : {6, 7}) {
        for (const bool smooth : {false, true}) {
            test_image src("RGGB", 6, 4);
            for (int y = 0; y < 4; ++y)
                std::memset(src.row(y), 100, 6);
            // Column 2 of row 1 is the green site. Its upper diagonals are columns 1 and 3 of row
            // 0, so the next assignment alone sets the difference under test.
            src.row(1)[2] = 50;
            src.row(0)[3] = static_cast<uint8_t>(100 + difference);
            test_image dst("BGR3", 6, 4);
            transform_params p;
            // This flag is what turns the smoothing on.
            p.empia_fix = smooth;
            edge_demosaic_to_bgr3(dst.descriptor(), src.descriptor(), p);
            // The centre counts four times and each diagonal once: 200 + 406 = 606, and 606 >> 3 =
            // 75. When smoothing is off or the difference is 7, the site keeps its own 50.
            const int expected = smooth && difference == 6 ? (200 + 100 + 106 + 100 + 100) >> 3 : 50;
            EXPECT_EQ(dst.row(1)[3 * 2 + 1], expected) << difference << " " << smooth;
        }
    }
}

// Columns 0 and width - 1 lack a neighbour on one side, so they copy the finished pixel beside
// them. With only two rows, each row also serves as the other's missing neighbour above and below.
TEST(EdgeDemosaic, BorderColumnsRepeatTheirInnerNeighbour)
{
    for (const int32_t width : {4, 8}) {
        image_buffer src("GBRG", width, 2);
        src.fill_noise();
        test_image dst("BGR4", width, 2);
        edge_demosaic_to_bgr4(dst.descriptor(), src.image, transform_params{});
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(0, std::memcmp(dst.row(y), dst.row(y) + 4, 4));
            EXPECT_EQ(0, std::memcmp(dst.row(y) + 4 * (width - 1), dst.row(y) + 4 * (width - 2), 4));
        }
    }
}

// A stripe that says it has rows above and below converts exactly like the same rows of the whole image.
TEST(EdgeDemosaic, StripeReadsTheRealNeighbourRows)
{
    // The noise has a fixed seed, so the mismatch expected at the end of this test is repeatable
    // and not a matter of luck.
    image_buffer src("BA81", 10, 8);
    src.fill_noise();
    image_buffer whole("BGR3", 10, 8), part("BGR3", 10, 8);
    const auto p = default_colour_matrix();
    edge_demosaic_to_bgr3(whole.image, src.image, p);
    // The stripe covers rows 2 to 5. It must start on an even row, since the fourcc still
    // describes its first row; an odd start would swap the Bayer phase. Source and destination are
    // offset alike, so equal row numbers can be compared.
    edge_demosaic_to_bgr3(part.stripe(2, 4), src.stripe(2, 4), p);
    for (int y = 2; y < 6; ++y)
        EXPECT_EQ(0, std::memcmp(whole.row(0, y), part.row(0, y), 30)) << y;
    // Without the flags row 0 mirrors row 1 instead of reading the row above.
    auto alone = src.stripe(2, 4);
    // Row 2 of the image now takes row 3 as its upper neighbour in place of row 1, so its pixels
    // must differ from those of the whole conversion.
    alone.flags = 0;
    edge_demosaic_to_bgr3(part.stripe(2, 4), alone, p);
    EXPECT_NE(0, std::memcmp(whole.row(0, 2), part.row(0, 2), 30));
}

TEST(EdgeDemosaic, NoisyImagesFollowThePixelRules)
{
    transform_params strong = default_colour_matrix();
    // These entries push results out of range on both sides. On grey 100 the red sum is (192 - 13
    // - 13) * 100 / 64 = 259, which clamps to 255. Green's own weight of -1.5 is limited to -1,
    // its row is wholly negative, and the result clamps to 0.
    strong.color_matrix[0] = 3.f, strong.color_matrix[4] = -1.5f, strong.empia_fix = true;
    transform_params smooth;
    smooth.empia_fix = true;
    for (const char* src_name : {"BA81", "GBRG", "GRBG", "RGGB"}) {
        for (const int32_t width : {4, 16, 18, 34, 50, 100}) {
            for (const auto& p : {transform_params{}, default_colour_matrix(), strong, smooth}) {
                image_buffer src(src_name, width, 6);
                // The rows flattened below hold values from 100 to 107, so differences inside them
                // run from 0 to 7 and fall on both sides of the smoothing limit of 6.
                src.fill_noise();
                // Half the rows nearly flat, so that smoothing and equal gradients happen.
                for (int y = 3; y < 6; ++y)
                    for (int x = 0; x < width; ++x)
                        src.row(0, y)[x] = static_cast<uint8_t>(100 + src.row(0, y)[x] % 8);
                for (const int bytes : {3, 4}) {
                    image_buffer dst(bytes == 3 ? "BGR3" : "BGR4", width, 6);
                    (bytes == 3 ? edge_demosaic_to_bgr3 : edge_demosaic_to_bgr4)(dst.image, src.image, p);
                    // The model's buffer holds exactly width * height * bytes, so this comparison
                    // also relies on the destination rows having no padding.
                    EXPECT_EQ(dst.bytes, edge_reference(src, p, bytes)) << src_name << " " << width << " " << bytes;
                }
            }
        }
    }
}

// Every destination, phase and parameter record, at widths below, at and around the rows' blocks and heights from
// the smallest: bit for bit the pixel rules.
TEST(MatrixDemosaic, EveryDestinationFollowsThePixelRules)
{
    const struct
    {
        // Sources and destinations are paired by sample depth, and each source of a group runs
        // with each destination of the same group.
        std::vector<const char*> sources, destinations;
    } depths[] = {{{"BA81", "GBRG", "RGGB", "GRBG"}, {"YU8p", "BGR4", "BGR3", "I420"}},
                  {{"BG16", "GB16", "RG16", "BA16"}, {"YUGp", "BGR4", "RGB6", "Y16 "}}};
    const auto parameter_cases = matrix_parameter_cases();
    for (const auto& depth : depths) {
        for (const char* src_name : depth.sources) {
            for (const int32_t width : {8, 10, 12, 18, 20, 22, 34, 36, 38, 52, 66, 100}) {
                for (const int32_t height : {4, 6, 10}) {
                    image_buffer src(src_name, width, height);
                    // The seed depends on the size, so images of different sizes do not simply
                    // share the same leading bytes: 8 x 4 uses 252 and 10 x 6 uses 316.
                    src.fill_noise(static_cast<uint32_t>(width * 31 + height));
                    for (size_t pc = 0; pc < parameter_cases.size(); ++pc) {
                        for (const char* dst_name : depth.destinations) {
                            image_buffer out(dst_name, width, height);
                            const auto fn = portable_find_by_matrix(img::img_type_of(out.image),
                                                                    img::img_type_of(src.image));
                            ASSERT_NE(fn, nullptr);
                            fn(out.image, src.image, parameter_cases[pc]);
                            // The destination fourcc goes into the model because the weights
                            // depend on it: the three channels are luma and chroma for some
                            // layouts and red, green and blue for others.
                            const auto channels = matrix_reference(src, parameter_cases[pc], out.image.fourcc);
                            // Equality is exact, so the kernel must add its float products in the
                            // model's order, with the constant last. Another order can round
                            // differently and change a truncated sample by one.
                            ASSERT_EQ(out.bytes, matrix_image(channels, dst_name, height).bytes)
                                << src_name << " " << width << "x" << height << " " << dst_name << " parameters "
                                << pc;
                        }
                    }
                }
            }
        }
    }
}

// Channels are truncated, so a float sum just under 120 gives 119; hence the tolerance of 1.
// Neutral chroma is half of 255, cut to 127.
TEST(MatrixDemosaic, UniformImageGivesUniformOutputIncludingBorders)
{
    image_buffer src("RGGB", 10, 6);
    std::memset(src.bytes.data(), 120, src.bytes.size());
    image_buffer yuv("YU8p", 10, 6), bgr("BGR3", 10, 6);
    matrix_demosaic_u8(yuv.image, src.image, transform_params{});
    matrix_demosaic_u8(bgr.image, src.image, transform_params{});
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 10; ++x) {
            EXPECT_NEAR(yuv.row(0, y)[x], 120, 1);
            EXPECT_NEAR(yuv.row(1, y)[x], 127, 1);
            EXPECT_NEAR(yuv.row(2, y)[x], 127, 1);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(bgr.row(0, y)[3 * x + k], 120, 1);
        }
    }
}

TEST(MatrixDemosaic, ChannelsClampToTheSampleRange)
{
    image_buffer bright("BA81", 8, 4), dark("BA81", 8, 4);
    std::memset(bright.bytes.data(), 250, bright.bytes.size());
    image_buffer out("BGR4", 8, 4);
    transform_params p;
    p.wb_gains[0] = p.wb_gains[2] = p.wb_gains[3] = 2.f;
    matrix_demosaic_u8(out.image, bright.image, p);
    // Samples of 250 with gains of 2 ask for about 500, which must stop at 255; keeping only the
    // low byte would give 244.
    EXPECT_EQ(out.row(0, 2)[4 * 3], 255);
    EXPECT_EQ(out.row(0, 2)[4 * 3 + 3], 255);
    // Starts again from neutral parameters so that the gains do not carry over. The dark image is
    // still zero from its construction, so a negative brightness drives the sum below 0.
    p = transform_params{};
    p.brightness = -0.5f;
    matrix_demosaic_u8(out.image, dark.image, p);
    EXPECT_EQ(out.row(0, 2)[4 * 3 + 1], 0);

    // 16-bit samples of 300 give colour bytes of 300 >> 8.
    image_buffer deep("RG16", 8, 4);
    // A sum that lands slightly under 300 still shifts down to 1, so the exact byte comparison
    // does not depend on float rounding.
    deep.fill_u16(300);
    matrix_demosaic_u16(out.image, deep.image, transform_params{});
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(0, std::memcmp(out.row(0, 1) + 4 * x, "\x01\x01\x01\xff", 4)) << x;
}

// Run under the sanitizer build, these also show that no float-to-integer conversion is undefined.
TEST(Demosaic, ANotANumberInTheColourMatrixIsNoUndefinedConversion)
{
    image_buffer src("BA81", 8, 4);
    std::memset(src.bytes.data(), 100, src.bytes.size());
    transform_params with_nan = default_colour_matrix();
    with_nan.color_matrix[0] = std::numeric_limits<float>::quiet_NaN();
    transform_params with_zero = default_colour_matrix();
    with_zero.color_matrix[0] = 0.f;

    // Both demosaics take a NaN entry as a zero coefficient: the edge one's fixed-point matrix, and the matrix one's
    // float weights, which the NaN would otherwise make NaN throughout.
    image_buffer edge_nan("BGR4", 8, 4), edge_zero("BGR4", 8, 4);
    edge_demosaic_to_bgr4(edge_nan.image, src.image, with_nan);
    edge_demosaic_to_bgr4(edge_zero.image, src.image, with_zero);
    // Comparing complete images shows that the NaN entry changes no pixel, borders included.
    EXPECT_EQ(edge_nan.bytes, edge_zero.bytes);
    image_buffer matrix_nan("BGR4", 8, 4), matrix_zero("BGR4", 8, 4);
    matrix_demosaic_u8(matrix_nan.image, src.image, with_nan);
    matrix_demosaic_u8(matrix_zero.image, src.image, with_zero);
    EXPECT_EQ(matrix_nan.bytes, matrix_zero.bytes);

    // The float channels a NaN still reaches (a white-balance gain, which the pipeline hands on clamped) saturate
    // to 0.
    transform_params nan_gain = default_colour_matrix();
    nan_gain.wb_gains[0] = std::numeric_limits<float>::quiet_NaN();
    image_buffer matrix_out("BGR4", 8, 4);
    matrix_demosaic_u8(matrix_out.image, src.image, nan_gain);
    // Blue of column 3 must be 0 although the source is 100 throughout. The alpha byte beside it
    // is a constant and stays 255.
    EXPECT_EQ(matrix_out.row(0, 2)[4 * 3], 0);
    EXPECT_EQ(matrix_out.row(0, 2)[4 * 3 + 3], 255);
}

TEST(MatrixDemosaic, SixteenBitDestinations)
{
    image_buffer src("GB16", 8, 4);
    src.fill_u16(1000);
    image_buffer yuv("YUGp", 8, 4), mono("Y16 ", 8, 4), wide("RGB6", 8, 4);
    matrix_demosaic_u16(yuv.image, src.image, transform_params{});
    matrix_demosaic_u16(mono.image, src.image, transform_params{});
    matrix_demosaic_u16(wide.image, src.image, transform_params{});
    for (int x = 0; x < 8; ++x) {
        // Row 3 is the last row, so this also covers the missing rows below, which are replaced by
        // rows 2 and 3 to keep the Bayer phase.
        EXPECT_NEAR(yuv.u16(0, x, 3), 1000, 1);
        EXPECT_NEAR(yuv.u16(1, x, 3), 32767, 1);
        // The mono destination is the first luma channel alone, so it must equal that plane
        // exactly, not just closely.
        EXPECT_EQ(mono.u16(0, x, 3), yuv.u16(0, x, 3));
        EXPECT_EQ(wide.u16(0, 4 * x + 3, 3), 65535);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(wide.u16(0, 4 * x + k, 3), 1000, 2);
    }
}

// The matrix rules read two columns to each side, so column 2 is the first that can be computed
// and width - 3 the last. The two columns beyond each of them are copies.
TEST(MatrixDemosaic, BorderColumnsEqualColumnsTwoAndWidthMinusThree)
{
    for (const char* dst : {"BGR3", "BGR4", "YU8p", "I420"}) {
        image_buffer src("GRBG", 12, 6);
        src.fill_noise();
        image_buffer out(dst, 12, 6);
        portable_find_by_matrix(img::img_type_of(out.image), img::img_type_of(src.image))(out.image, src.image,
                                                                                          transform_params{});
        const auto info = img::img_descriptor_for_fourcc(out.image.fourcc);
        for (int p = 0; p < std::max(1, info.plane_count); ++p) {
            // Planar layouts here hold one byte per sample in each plane; the packed ones take 3
            // or 4 bytes per pixel.
            const int bytes = info.plane_count > 1 ? 1 : info.bits_per_pixel / 8;
            // The rule applies to each plane at its own width. "I420" chroma is 6 wide here, so
            // columns 0 and 1 copy column 2, and columns 4 and 5 copy column 3.
            const int width = 12 / info.planes[p].horizontal_divisor;
            for (int y = 0; y < 6 / info.planes[p].vertical_divisor; ++y) {
                const uint8_t* row = out.row(p, y);
                for (int x : {0, 1})
                    EXPECT_EQ(0, std::memcmp(row + bytes * x, row + bytes * 2, bytes)) << dst << p << y;
                for (int x : {width - 2, width - 1})
                    EXPECT_EQ(0, std::memcmp(row + bytes * x, row + bytes * (width - 3), bytes)) << dst << p << y;
            }
        }
    }
}

// The chroma of each 2 x 2 block is the rounded mean of the four per-pixel chroma values, also past the
// widths whose accumulators fit on the stack.
TEST(MatrixDemosaic, I420ChromaIsTheRoundedBlockMean)
{
    for (const int32_t width : {16, 8200}) {
        image_buffer src("BA81", width, 4);
        src.fill_noise();
        image_buffer yuv("YU8p", width, 4), i420("I420", width, 4);
        transform_params p;
        p.saturation = 1.5f;
        matrix_demosaic_u8(yuv.image, src.image, p);
        matrix_demosaic_u8_to_i420(i420.image, src.image, p);
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(0, std::memcmp(yuv.row(0, y), i420.row(0, y), width)) << width;
        for (int plane : {1, 2}) {
            for (int cy = 0; cy < 2; ++cy) {
                // The two chroma columns at each end are repeats and not means of their own
                // blocks, so they are left out. At width 16 this checks columns 2 to 5 of 8.
                for (int i = 2; i < width / 2 - 2; ++i) {
                    const int sum = yuv.row(plane, 2 * cy)[2 * i] + yuv.row(plane, 2 * cy)[2 * i + 1] +
                                    yuv.row(plane, 2 * cy + 1)[2 * i] + yuv.row(plane, 2 * cy + 1)[2 * i + 1];
                    // Adding 2 before the shift rounds to nearest: a sum of 402 gives 404 >> 2 =
                    // 101, where plain truncation would give 100.
                    ASSERT_EQ(i420.row(plane, cy)[i], (sum + 2) >> 2) << width << " " << plane << " " << i;
                }
            }
        }
    }
}

TEST(MatrixDemosaic, StripeReadsTheRealNeighbourRows)
{
    for (const char* dst : {"BGR3", "I420"}) {
        image_buffer src("RGGB", 12, 12);
        src.fill_noise();
        image_buffer whole(dst, 12, 12), part(dst, 12, 12);
        const auto fn = portable_find_by_matrix(img::img_type_of(whole.image), img::img_type_of(src.image));
        fn(whole.image, src.image, transform_params{});
        // Rows 4 to 7 need two real rows on each side, here 2, 3, 8 and 9. The even start keeps
        // the Bayer phase and lets the "I420" chroma begin on a whole row, 4 / 2 = 2.
        fn(part.stripe(4, 4), src.stripe(4, 4), transform_params{});
        EXPECT_EQ(0, std::memcmp(whole.row(0, 4), part.row(0, 4), whole.image.planes[0].pitch * 4)) << dst;
    }
}

} // namespace
