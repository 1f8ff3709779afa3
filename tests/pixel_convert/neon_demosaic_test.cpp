/*
 * Checks the NEON demosaic kernels, which turn a Bayer mosaic into colour, planar or grey images,
 * by edge direction or by matrix. Lookup tests ask the backend table for a function by format and
 * size, and a null result means that the pair is not served. Kernel tests fill a mosaic with noise
 * or hand-placed bytes, run a kernel on it and compare the output with a reference model, the
 * portable kernel or a worked number. Stripe tests convert some rows alone and expect what the
 * whole image gives, which depends on the flags that tell a kernel whether real rows lie above and
 * below it.
 */
#include "demosaic_test_support.h"

#include <pixel_convert/colour_coefficients.h>
#include <pixel_convert/neon/neon_demosaic.h>
#include <pixel_convert/neon/neon_matrix_values.h>
#include <pixel_convert/neon/neon_registry.h>
#include <pixel_convert/portable/demosaic_kernels.h>
#include <pixel_convert/portable/portable_registry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace demosaic_test;
using pixel_convert::transform_params;
using pixel_convert_test::fourcc;
using pixel_convert_test::test_image;

// The order matters: the table test expects the entries for each destination in this sequence.
const char* const bayer8_sources[] = {"BA81", "GBRG", "RGGB", "GRBG"};
const char* const bayer16_sources[] = {"BG16", "GB16", "RG16", "BA16"};

using pair_slot = pixel_convert::demosaic_resolver pixel_convert::conversion_backend_table::*;

// The slot is a pointer to a member of the backend table, so one helper serves both lookups. The
// resolver found there is called with the two image types and yields the kernel, or null if it has
// none for that format and size.
pixel_convert::demosaic_fn neon_slot(pair_slot slot, std::string_view dst, std::string_view src,
                                             int32_t width, int32_t height)
{
    return (pixel_convert::neon::get_neon_backend_table().*slot)(img::img_type(fourcc(dst), width, height),
                                                                 img::img_type(fourcc(src), width, height));
}

// Goes through the table as a caller would, so the tests see the size limits that calling a kernel
// directly would bypass.
pixel_convert::demosaic_fn neon_edge(std::string_view dst, std::string_view src, int32_t width, int32_t height)
{
    return neon_slot(&pixel_convert::conversion_backend_table::find_by_edge, dst, src, width, height);
}

pixel_convert::demosaic_fn neon_matrix(std::string_view dst, std::string_view src, int32_t width,
                                               int32_t height)
{
    return neon_slot(&pixel_convert::conversion_backend_table::find_by_matrix, dst, src, width, height);
}

// The parameter records the comparisons run with: neutral, smoothing, the default matrix, and strong
// coefficients with smoothing (clamped channels, negative sums).
std::vector<transform_params> edge_parameter_cases()
{
    transform_params smooth;
    smooth.empia_fix = true;
    transform_params strong = default_colour_matrix();
    // Elements 0, 4 and 8 are the diagonal of the 3 x 3 matrix; the negative middle one drives its
    // channel below zero, the other two drive theirs past 255.
    strong.color_matrix[0] = 3.f, strong.color_matrix[4] = -1.5f, strong.color_matrix[8] = 5.f;
    strong.empia_fix = true;
    // The position in this list is the "parameters" number printed when a comparison fails.
    return {transform_params{}, smooth, default_colour_matrix(), strong};
}

// Half the rows nearly flat, so that smoothing and equal gradients happen.
void fill_edge_source(image_buffer& src, uint32_t seed)
{
    src.fill_noise(seed);
    // The lower half is squeezed to 100..107, so two samples there differ by at most 7. That lies
    // around the smoothing limit, where a difference of 6 smooths and 7 does not.
    for (int32_t y = src.image.height / 2; y < src.image.height; ++y)
        for (int32_t x = 0; x < src.image.width; ++x)
            src.row(0, y)[x] = static_cast<uint8_t>(100 + src.row(0, y)[x] % 8);
}

// Joins the rows one after another as the image's line() gives them, so the result can be compared
// with a reference as one vector.
std::vector<uint8_t> lines_of(const test_image& image, int32_t height)
{
    std::vector<uint8_t> all;
    for (int32_t y = 0; y < height; ++y) {
        const auto line = image.line(y);
        all.insert(all.end(), line.begin(), line.end());
    }
    return all;
}

TEST(NeonEdgeDemosaic, TableServesEvenSizesFromThirtyTwo)
{
    const auto table = pixel_convert::neon::neon_edge_demosaic_table();
    ASSERT_EQ(table.size(), 8u);
    // Entries 0 to 3 write "BGR4" and 4 to 7 "BGR3", each group running through the four sources
    // in order.
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].dst, fourcc(i < 4 ? "BGR4" : "BGR3")) << i;
        EXPECT_EQ(table[i].src, fourcc(bayer8_sources[i % 4])) << i;
    }
    EXPECT_EQ(neon_edge("BGR3", "RGGB", 32, 2), pixel_convert::neon::neon_edge_demosaic_to_bgr24);
    EXPECT_EQ(neon_edge("BGR4", "GRBG", 34, 4), pixel_convert::neon::neon_edge_demosaic_to_bgra32);
    // Width 30 is even but below the smallest NEON width, so the lookup declines it while the
    // portable backend still has a kernel.
    EXPECT_EQ(neon_edge("BGR3", "RGGB", 30, 2), nullptr);
    EXPECT_NE(pixel_convert::portable::portable_find_by_edge(img::img_type(fourcc("BGR3"), 30, 2),
                                                             img::img_type(fourcc("RGGB"), 30, 2)),
              nullptr);
    // Odd sizes: neither backend converts by edge.
    for (const auto& [w, h] : {std::pair{32, 3}, std::pair{33, 2}}) {
        EXPECT_EQ(neon_edge("BGR3", "RGGB", w, h), nullptr) << w << "x" << h;
        EXPECT_EQ(pixel_convert::portable::portable_find_by_edge(img::img_type(fourcc("BGR3"), w, h),
                                                                 img::img_type(fourcc("RGGB"), w, h)),
                  nullptr);
    }
    EXPECT_EQ(neon_edge("Y800", "RGGB", 32, 2), nullptr);
}

// Every phase, format and flag combination on noisy images: equal to the pixel rules with rounded means, and
// without the matrix equal to the portable result or one higher. Rows keep their guard bytes.
TEST(NeonEdgeDemosaic, NoisyImagesFollowTheRoundedRules)
{
    const auto parameter_cases = edge_parameter_cases();
    for (const char* src_name : bayer8_sources) {
        // Includes multiples of 16 and widths 2 or 4 above one, so rows end both on and off such a
        // boundary.
        for (const int32_t width : {32, 34, 48, 50, 64, 66, 100}) {
            image_buffer src(src_name, width, 8);
            fill_edge_source(src, static_cast<uint32_t>(width));
            for (size_t pc = 0; pc < parameter_cases.size(); ++pc) {
                const auto& p = parameter_cases[pc];
                for (const int bytes : {3, 4}) {
                    const char* dst_name = bytes == 3 ? "BGR3" : "BGR4";
                    const std::string where = std::string(src_name) + " width " + std::to_string(width) + " " +
                                              dst_name + " parameters " + std::to_string(pc);
                    test_image dst(dst_name, width, 8, 9);
                    const auto fn = neon_edge(dst_name, src_name, width, 8);
                    ASSERT_NE(fn, nullptr) << where;
                    fn(dst.descriptor(), src.image, p);
                    const auto neon = lines_of(dst, 8);
                    // The reference is told to use the NEON arithmetic, so every byte has to
                    // match, with the matrix as well as without it.
                    ASSERT_EQ(neon, edge_reference(src, p, bytes, neon_edge_arithmetic)) << where;
                    EXPECT_TRUE(dst.guard_intact()) << where;
                    // A matrix can magnify a difference of one in a mean, for instance to three
                    // with a coefficient of 3, so the bound below holds only without it.
                    if (p.use_color_matrix)
                        continue;
                    // Without the last argument the reference follows the portable arithmetic,
                    // which truncates its means. Rounding half up can only raise a value, so the
                    // allowed difference is one-sided.
                    const auto portable = edge_reference(src, p, bytes);
                    for (size_t i = 0; i < neon.size(); ++i)
                        ASSERT_TRUE(neon[i] == portable[i] || neon[i] == portable[i] + 1) << where << " byte " << i;
                }
            }
        }
    }
}

TEST(NeonEdgeDemosaic, BorderColumnsRepeatTheirInnerNeighbour)
{
    for (const int32_t width : {32, 34, 48, 50}) {
        image_buffer src("GBRG", width, 4);
        src.fill_noise(7);
        test_image dst("BGR4", width, 4, 4);
        pixel_convert::neon::neon_edge_demosaic_to_bgra32(dst.descriptor(), src.image, default_colour_matrix());
        for (int32_t y = 0; y < 4; ++y) {
            // Column 0 has no left neighbour and must be a copy of column 1. All four bytes are
            // compared, so alpha is covered too.
            EXPECT_EQ(0, std::memcmp(dst.row(y), dst.row(y) + 4, 4)) << width;
            // The same rule at the right end: the last column repeats the one before it, wherever
            // the last block of the row happens to end.
            EXPECT_EQ(0, std::memcmp(dst.row(y) + 4 * (width - 1), dst.row(y) + 4 * (width - 2), 4)) << width;
            for (int32_t x = 0; x < width; ++x)
                EXPECT_EQ(dst.row(y)[4 * x + 3], 255);
        }
        EXPECT_TRUE(dst.guard_intact()) << width;
    }
}

// Grey 100 stays grey, also through the default matrix (90 and -13: s = 6400, (6400 + 32) >> 6 = 100); a
// diagonal of 3.0 (192) turns 200 into 255 (s = 38400).
TEST(NeonEdgeDemosaic, UniformImages)
{
    // For level 200 the sum is 192 * 200 = 38400, and (38400 + 32) >> 6 = 600, which only the
    // clamp brings down to 255.
    transform_params triple;
    triple.use_color_matrix = true;
    triple.color_matrix[0] = triple.color_matrix[4] = triple.color_matrix[8] = 3.f;
    const struct
    {
        uint8_t level;
        transform_params params;
        uint8_t expected;
    } cases[] = {{100, transform_params{}, 100}, {100, default_colour_matrix(), 100}, {200, triple, 255}};
    for (const auto& c : cases) {
        for (const char* src_name : bayer8_sources) {
            image_buffer src(src_name, 34, 4);
            // With all samples equal every gradient is zero and every mean is the level itself, so
            // the phase of the mosaic must not show in the output.
            std::memset(src.bytes.data(), c.level, src.bytes.size());
            test_image dst("BGR3", 34, 4, 3);
            pixel_convert::neon::neon_edge_demosaic_to_bgr24(dst.descriptor(), src.image, c.params);
            EXPECT_EQ(lines_of(dst, 4), std::vector<uint8_t>(34 * 3 * 4, c.expected)) << src_name;
        }
    }
}

// A blue site with left 10, right 11, above 0 and below 100 takes green along the row: 11 rounded, 10 truncated.
TEST(NeonEdgeDemosaic, GreenAtABlueSiteRoundsHalfUp)
{
    image_buffer src("BA81", 32, 4);
    std::memset(src.bytes.data(), 100, src.bytes.size());
    const int32_t x = 10, y = 2; // a blue site: even row, even column
    // The row gradient is 1 and the column gradient 100, so the means are taken from left and
    // right: (10 + 11 + 1) >> 1 = 11 in NEON, (10 + 11) >> 1 = 10 in the portable kernel.
    src.row(0, y)[x - 1] = 10, src.row(0, y)[x + 1] = 11, src.row(0, y - 1)[x] = 0, src.row(0, y + 1)[x] = 100;
    image_buffer neon("BGR3", 32, 4), portable("BGR3", 32, 4);
    pixel_convert::neon::neon_edge_demosaic_to_bgr24(neon.image, src.image, transform_params{});
    pixel_convert::portable::edge_demosaic_to_bgr3(portable.image, src.image, transform_params{});
    // Green is byte 1 of the three-byte pixel.
    EXPECT_EQ(neon.row(0, y)[3 * x + 1], 11);
    EXPECT_EQ(portable.row(0, y)[3 * x + 1], 10);
    EXPECT_EQ(neon.row(0, y)[3 * x], 100); // its own blue
}

// At every green site of every row in turn: upper neighbours 6 apart smooth the site, 7 apart do not.
TEST(NeonEdgeDemosaic, SmoothingThresholdAtEveryGreenSite)
{
    transform_params p;
    p.empia_fix = true;
    constexpr int32_t width = 34, height = 4;
    for (const char* src_name : bayer8_sources) {
        const int phase0 = pixel_convert::bayer_phase_of(fourcc(src_name));
        // The outermost rows and columns are left out, so each tested site has all its diagonal
        // neighbours inside the image.
        for (int32_t y = 1; y < height - 1; ++y) {
            for (int32_t x = 1; x < width - 1; ++x) {
                // An odd row flips bit 1 of the phase and an odd column bit 0. Starting from phase
                // 1, the site at odd x and odd y has 1 ^ 2 ^ 1 = 2, a green site; phases 0 and 3
                // are blue or red.
                const int phase = phase0 ^ ((y & 1) != 0 ? 2 : 0) ^ (x & 1);
                if (phase == 0 || phase == 3)
                    continue; // not a green site
                for (const int difference : {6, 7}) {
                    // A fresh mosaic for each site, since samples changed for an earlier one would
                    // disturb the neighbourhood of the next.
                    image_buffer src(src_name, width, height);
                    std::memset(src.bytes.data(), 100, src.bytes.size());
                    // 50 lies far from its neighbours at 100, so a smoothed site (76) can't be
                    // mistaken for an untouched one (50).
                    src.row(0, y)[x] = 50;
                    src.row(0, y - 1)[x + 1] = static_cast<uint8_t>(100 + difference);
                    image_buffer dst("BGR3", width, height);
                    pixel_convert::neon::neon_edge_demosaic_to_bgr24(dst.image, src.image, p);
                    // rh(rh(rh(100, 106), rh(100, 100)), 50) = rh(rh(103, 100), 50) = rh(102, 50) = 76
                    ASSERT_EQ(dst.row(0, y)[3 * x + 1], difference == 6 ? 76 : 50)
                        << src_name << " " << x << "," << y << " difference " << difference;
                }
            }
        }
    }
}

// A stripe with rows above and below converts like the same rows of the whole image; without flag bit 0 its
// row 0 reads its row 1 instead of the row above.
TEST(NeonEdgeDemosaic, StripeReadsTheRealNeighbourRows)
{
    image_buffer src("RGGB", 48, 12);
    src.fill_noise(3);
    image_buffer whole("BGR4", 48, 12), part("BGR4", 48, 12);
    const auto p = default_colour_matrix();
    pixel_convert::neon::neon_edge_demosaic_to_bgra32(whole.image, src.image, p);
    // Rows 4 to 7 land in the same place as in the whole image, so equal row numbers can be
    // compared directly.
    pixel_convert::neon::neon_edge_demosaic_to_bgra32(part.stripe(4, 4), src.stripe(4, 4), p);
    for (int32_t y = 4; y < 8; ++y)
        EXPECT_EQ(0, std::memcmp(whole.row(0, y), part.row(0, y), 48 * 4)) << y;
    auto alone = src.stripe(4, 4);
    // Replaces the flags of the copied descriptor and so drops the one for the rows above; the
    // source bytes stay as they are.
    alone.flags = pixel_convert::rows_below_flag;
    pixel_convert::neon::neon_edge_demosaic_to_bgra32(part.stripe(4, 4), alone, p);
    // Row 4 is the only one that would look at row 3, so it alone has to change; the rows after it
    // find both neighbours inside the stripe.
    EXPECT_NE(0, std::memcmp(whole.row(0, 4), part.row(0, 4), 48 * 4));
    for (int32_t y = 5; y < 8; ++y)
        EXPECT_EQ(0, std::memcmp(whole.row(0, y), part.row(0, y), 48 * 4)) << y;
}

// ---- Matrix demosaic ----

TEST(NeonMatrixDemosaic, TablesAndSlot)
{
    using namespace pixel_convert::neon;
    // The sizes are sources times destinations: four 16-bit mosaics to four formats, four 8-bit
    // ones to three, and four 8-bit ones to "I420".
    ASSERT_EQ(neon_by_matrix_getters.size(), 3u);
    EXPECT_EQ(neon_by_matrix_getters[0]().size(), 16u);
    EXPECT_EQ(neon_by_matrix_getters[1]().size(), 12u);
    EXPECT_EQ(neon_by_matrix_getters[2]().size(), 4u);
    EXPECT_EQ(neon_by_matrix_getters[0]().front().dst, fourcc("YUGp"));
    EXPECT_EQ(neon_by_matrix_getters[1]().front().dst, fourcc("YU8p"));
    for (const char* src : bayer8_sources) {
        for (const char* dst : {"YU8p", "BGR4", "BGR3"}) {
            EXPECT_EQ(neon_matrix(dst, src, 32, 4), neon_matrix_demosaic_bayer8) << dst << src;
            // One limit is broken at a time: 30 is too narrow, 33 is odd, height 2 is too low and
            // 5 is odd.
            EXPECT_EQ(neon_matrix(dst, src, 30, 4), nullptr) << dst << src;
            EXPECT_EQ(neon_matrix(dst, src, 33, 4), nullptr) << dst << src;
            EXPECT_EQ(neon_matrix(dst, src, 32, 2), nullptr) << dst << src;
            EXPECT_EQ(neon_matrix(dst, src, 32, 5), nullptr) << dst << src;
        }
        // "I420" has a kernel of its own and a higher minimum: width 36 is served, and 34 is left
        // to the portable backend although the other 8-bit destinations accept it.
        EXPECT_EQ(neon_matrix("I420", src, 36, 4), neon_matrix_demosaic_bayer8_to_i420) << src;
        EXPECT_EQ(neon_matrix("I420", src, 34, 4), nullptr) << src;
        EXPECT_NE(pixel_convert::portable::portable_find_by_matrix(img::img_type(fourcc("I420"), 34, 4),
                                                                   img::img_type(fourcc(src), 34, 4)),
                  nullptr);
    }
    for (const char* src : bayer16_sources)
        for (const char* dst : {"YUGp", "RGB6", "BGR4", "Y16 "}) {
            EXPECT_EQ(neon_matrix(dst, src, 32, 4), neon_matrix_demosaic_bayer16) << dst << src;
            EXPECT_EQ(neon_matrix(dst, src, 30, 4), nullptr) << dst << src;
        }
    // "BGR3" is served from 8-bit mosaics only.
    EXPECT_EQ(neon_matrix("BGR3", "BG16", 32, 4), nullptr);
}

// 8-bit sources: every phase, destination, width around the block schedule and height from 4, bit for bit
// the portable result.
TEST(NeonMatrixDemosaic, EightBitEqualsPortable)
{
    const auto parameter_cases = matrix_parameter_cases();
    for (const char* src_name : bayer8_sources) {
        for (const int32_t width : {32, 34, 36, 48, 50, 66}) {
            for (const int32_t height : {4, 6, 8}) {
                image_buffer src(src_name, width, height);
                src.fill_noise(static_cast<uint32_t>(width * height));
                for (size_t pc = 0; pc < parameter_cases.size(); ++pc) {
                    for (const char* dst_name : {"YU8p", "BGR4", "BGR3"}) {
                        // The byte vectors are compared whole, so for "YU8p" one comparison takes
                        // in all three planes.
                        image_buffer neon(dst_name, width, height), portable(dst_name, width, height);
                        // The kernel is called directly and not through the lookup, so the sizes
                        // listed here must stay within what the lookup accepts.
                        pixel_convert::neon::neon_matrix_demosaic_bayer8(neon.image, src.image, parameter_cases[pc]);
                        pixel_convert::portable::matrix_demosaic_u8(portable.image, src.image, parameter_cases[pc]);
                        ASSERT_EQ(neon.bytes, portable.bytes)
                            << src_name << " " << width << "x" << height << " " << dst_name << " parameters " << pc;
                    }
                }
            }
        }
    }
}

TEST(NeonMatrixDemosaic, InterleavedRowsKeepTheirGuardBytes)
{
    // 32 x 4 is the smallest size served, where a store reaching past the last pixel of a row
    // would run straight into the guard bytes.
    image_buffer src("GRBG", 32, 4);
    src.fill_noise(11);
    for (const char* dst_name : {"BGR3", "BGR4"}) {
        test_image dst(dst_name, 32, 4, 6);
        pixel_convert::neon::neon_matrix_demosaic_bayer8(dst.descriptor(), src.image, transform_params{});
        EXPECT_TRUE(dst.guard_intact()) << dst_name;
    }
    // The 16-bit kernel gets the same check with its interleaved and grey destinations, whose
    // pixels take four, eight and two bytes.
    image_buffer deep("RG16", 32, 4);
    deep.fill_noise(12);
    for (const char* dst_name : {"BGR4", "RGB6", "Y16 "}) {
        test_image dst(dst_name, 32, 4, 6);
        pixel_convert::neon::neon_matrix_demosaic_bayer16(dst.descriptor(), deep.image, transform_params{});
        EXPECT_TRUE(dst.guard_intact()) << dst_name;
    }
}

// "I420": luma as portable; chroma the truncated mean of the four clamped values of each 2 x 2 block (1, 2, 2, 2
// gives 1 here and 2 from the portable kernel), border columns copied as in every plane.
TEST(NeonMatrixDemosaic, I420ChromaTruncatesTheBlockMean)
{
    transform_params p;
    p.saturation = 1.5f;
    // Counts the blocks in which truncating and rounding disagree. If it stayed 0, the chroma
    // comparison would pass under either rule and prove nothing.
    int rounded_differently = 0;
    for (const char* src_name : bayer8_sources) {
        for (const int32_t width : {36, 38, 50, 64}) {
            image_buffer src(src_name, width, 8);
            src.fill_noise(static_cast<uint32_t>(width));
            image_buffer yuv("YU8p", width, 8), neon("I420", width, 8), portable("I420", width, 8);
            // The portable "YU8p" image supplies luma and chroma at full resolution; the expected
            // "I420" chroma is averaged from its planes 1 and 2.
            pixel_convert::portable::matrix_demosaic_u8(yuv.image, src.image, p);
            pixel_convert::neon::neon_matrix_demosaic_bayer8_to_i420(neon.image, src.image, p);
            pixel_convert::portable::matrix_demosaic_u8_to_i420(portable.image, src.image, p);
            for (int32_t y = 0; y < 8; ++y)
                ASSERT_EQ(0, std::memcmp(yuv.row(0, y), neon.row(0, y), width)) << src_name << " " << width;
            const int32_t chroma_width = width / 2;
            for (int plane : {1, 2}) {
                for (int32_t cy = 0; cy < 4; ++cy) {
                    const auto mean_at = [&](int32_t i) {
                        // Chroma sample i of row cy covers columns 2i and 2i + 1 of rows 2cy and
                        // 2cy + 1.
                        const int sum = yuv.row(plane, 2 * cy)[2 * i] + yuv.row(plane, 2 * cy)[2 * i + 1] +
                                        yuv.row(plane, 2 * cy + 1)[2 * i] + yuv.row(plane, 2 * cy + 1)[2 * i + 1];
                        // A remainder of 2 or 3 is where rounding would go up: 1 + 2 + 2 + 2 = 7
                        // leaves 3, so 7 >> 2 = 1 while (7 + 2) >> 2 = 2.
                        rounded_differently += (sum & 3) >= 2 && i >= 2 && i < chroma_width - 2 ? 1 : 0;
                        return sum >> 2;
                    };
                    for (int32_t i = 0; i < chroma_width; ++i) {
                        // The two outer chroma columns on each side repeat the nearest inner one.
                        // At width 36 there are 18 columns: 0 and 1 take the value of 2, and 16
                        // and 17 that of 15.
                        const int32_t from = std::clamp(i, 2, chroma_width - 3);
                        ASSERT_EQ(neon.row(plane, cy)[i], mean_at(from))
                            << src_name << " " << width << " plane " << plane << " " << i << "," << cy;
                    }
                }
            }
        }
    }
    EXPECT_GT(rounded_differently, 0); // the images do contain blocks where the two rules differ
}

// The channels a 16-bit destination holds, in its sample order.
std::vector<int> samples_of(image_buffer& image, int32_t x, int32_t y)
{
    const uint32_t f = image.image.fourcc;
    if (f == fourcc("YUGp"))
        return {image.u16(0, x, y), image.u16(1, x, y), image.u16(2, x, y)};
    if (f == fourcc("Y16 "))
        return {image.u16(0, x, y)};
    // The index counts 16-bit samples, four to a pixel with blue first; the list puts red first,
    // as the "BGR4" case below does.
    if (f == fourcc("RGB6"))
        return {image.u16(0, 4 * x + 2, y), image.u16(0, 4 * x + 1, y), image.u16(0, 4 * x, y),
                image.u16(0, 4 * x + 3, y)};
    // Reached by every other format, so a new destination needs its own case above unless it also
    // has four bytes per pixel.
    const uint8_t* px = image.row(0, y) + 4 * x; // "BGR4"
    return {px[2], px[1], px[0], px[3]};
}

// 16-bit sources: bit for bit the fused reference (which an unfused sum would not match), and within one of
// the portable kernel.
TEST(NeonMatrixDemosaic, SixteenBitEqualsTheFusedReference)
{
    const auto parameter_cases = matrix_parameter_cases();
    for (const char* src_name : bayer16_sources) {
        // 32 and 40 are multiples of eight; 34, 42 and 66 are each two pixels above one.
        for (const int32_t width : {32, 34, 40, 42, 66}) {
            for (const int32_t height : {4, 8}) {
                image_buffer src(src_name, width, height);
                src.fill_noise(static_cast<uint32_t>(width + height));
                for (size_t pc = 0; pc < parameter_cases.size(); ++pc) {
                    const auto& p = parameter_cases[pc];
                    for (const char* dst_name : {"YUGp", "RGB6", "BGR4", "Y16 "}) {
                        image_buffer neon(dst_name, width, height), portable(dst_name, width, height);
                        pixel_convert::neon::neon_matrix_demosaic_bayer16(neon.image, src.image, p);
                        pixel_convert::portable::matrix_demosaic_u16(portable.image, src.image, p);
                        // The last argument selects the fused sums. A single rounding can change
                        // the last bit of a float, so the comparison is exact only if the
                        // reference rounds in the same way.
                        const auto reference = matrix_reference(src, p, neon.image.fourcc, true);
                        ASSERT_EQ(neon.bytes, matrix_image(reference, dst_name, height).bytes)
                            << src_name << " " << width << "x" << height << " " << dst_name << " parameters " << pc;
                        // The portable kernel may land on the other side of a whole number:
                        // 99.99999 truncates to 99 and 100.0 to 100. One step is therefore allowed
                        // per sample, and also for the bytes of "BGR4".
                        for (int32_t y = 0; y < height; ++y)
                            for (int32_t x = 0; x < width; ++x) {
                                const auto got = samples_of(neon, x, y);
                                const auto theirs = samples_of(portable, x, y);
                                for (size_t k = 0; k < got.size(); ++k)
                                    ASSERT_LE(std::abs(got[k] - theirs[k]), 1) << dst_name << " " << x << "," << y;
                            }
                    }
                }
            }
        }
    }
}

// A stripe that says it has rows above and below converts exactly like the same rows of the whole image.
TEST(NeonMatrixDemosaic, StripeReadsTheRealNeighbourRows)
{
    // One case per kernel, each with a different mosaic and destination; width 40 is enough for
    // all three, including the "I420" minimum of 36.
    const struct
    {
        const char* dst;
        const char* src;
        pixel_convert::demosaic_fn fn;
    } cases[] = {{"BGR3", "RGGB", pixel_convert::neon::neon_matrix_demosaic_bayer8},
                 {"I420", "BA81", pixel_convert::neon::neon_matrix_demosaic_bayer8_to_i420},
                 {"YUGp", "GB16", pixel_convert::neon::neon_matrix_demosaic_bayer16}};
    for (const auto& c : cases) {
        image_buffer src(c.src, 40, 16);
        src.fill_noise(5);
        image_buffer whole(c.dst, 40, 16), part(c.dst, 40, 16);
        c.fn(whole.image, src.image, transform_params{});
        // Four stripes of four rows cover all 16 rows, so the assembled image can be compared
        // whole. Four is also the smallest height the lookup serves.
        for (const int32_t first : {0, 4, 8, 12}) {
            auto stripe = src.stripe(first, 4);
            // The first stripe has rows only below it, the last only above it, and the two middle
            // ones both. Claiming a neighbour at the image edge would make the kernel read outside
            // the source.
            stripe.flags = (first > 0 ? pixel_convert::rows_above_flag : 0u) |
                           (first < 12 ? pixel_convert::rows_below_flag : 0u);
            auto out = part.stripe(first, 4);
            c.fn(out, stripe, transform_params{});
        }
        EXPECT_EQ(whole.bytes, part.bytes) << c.dst;
    }
}

// A kernel called directly with a destination it does not handle must return without touching the
// buffer. Grey is no target of the 8-bit kernel, nor "BGR3" of the 16-bit one.
TEST(NeonMatrixDemosaic, OtherDestinationsWriteNothing)
{
    image_buffer src8("RGGB", 32, 4), src16("RG16", 32, 4);
    src8.fill_noise(1);
    src16.fill_noise(2);
    image_buffer mono("Y800", 32, 4), colour("BGR3", 32, 4);
    // A non-zero pattern, so that even writing zeros would be noticed.
    std::memset(mono.bytes.data(), 0xA5, mono.bytes.size());
    std::memset(colour.bytes.data(), 0xA5, colour.bytes.size());
    pixel_convert::neon::neon_matrix_demosaic_bayer8(mono.image, src8.image, transform_params{});
    pixel_convert::neon::neon_matrix_demosaic_bayer16(colour.image, src16.image, transform_params{});
    EXPECT_EQ(mono.bytes, std::vector<uint8_t>(mono.bytes.size(), 0xA5));
    EXPECT_EQ(colour.bytes, std::vector<uint8_t>(colour.bytes.size(), 0xA5));
}

// Truncation toward zero, then the clamp; NaN gives 0. 16-bit values give "BGR4" bytes by their high byte.
TEST(NeonMatrixDemosaic, ValueConversions)
{
    using namespace pixel_convert::neon;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One value for each rule: a negative fraction, a fraction that rounding would lift to 256, a
    // value too large for a byte but not for 16 bits, and NaN.
    const float in[4] = {-0.5f, 255.9f, 300.f, nan};
    const float32x4_t v = vld1q_f32(in);
    // Sixteen bytes need four vectors of four floats and eight words need two, so the same four
    // values repeat through the result.
    const float32x4_t quarters[4] = {v, v, v, v};
    uint8_t bytes[16];
    vst1q_u8(bytes, matrix_values_to_u8(quarters));
    const float32x4_t halves[2] = {v, v};
    uint16_t words[8];
    vst1q_u16(words, matrix_values_to_u16(halves));
    for (int i = 0; i < 16; i += 4)
        EXPECT_EQ(std::vector<int>(bytes + i, bytes + i + 4), (std::vector<int>{0, 255, 255, 0}));
    // 300 survives here, as the 16-bit clamp lies at 65535.
    EXPECT_EQ(std::vector<int>(words, words + 4), (std::vector<int>{0, 255, 300, 0}));

    // 511.9 truncates to 511 = 0x01FF with high byte 1, where rounding to 512 would give 2. 70000
    // is clamped to 65535 before the high byte is taken, so it gives 255, and -3 gives 0.
    const float wide[4] = {65535.9f, 511.9f, 70000.f, -3.f};
    const float32x4_t wide_halves[2] = {vld1q_f32(wide), vld1q_f32(wide)};
    uint8_t high[8];
    vst1_u8(high, matrix_high_bytes(matrix_values_to_u16(wide_halves)));
    EXPECT_EQ(std::vector<int>(high, high + 4), (std::vector<int>{255, 1, 255, 0}));
}

} // namespace
