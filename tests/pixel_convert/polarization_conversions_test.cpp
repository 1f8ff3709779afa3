/*
 * Checks the conversions from polarized mosaics to angle, degree and intensity, in interleaved and
 * planar layouts, along with the visualizations and the colour variant built on them. Most tests
 * build a small source, obtain a conversion from a resolver or the backend, run it on descriptors
 * and compare the bytes written. Resolvers judge formats and sizes before any data is seen,
 * whereas the conversions themselves check pitches, parity and buffer sizes, so refusals are
 * tested at both stages. A refused conversion must leave its destination as it was.
 */
#include "backend_convert.h"

#include <pixel_convert/portable/polarization_conversions.h>

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string_view>
#include <vector>

namespace pixel_convert_test {
namespace {

using namespace pixel_convert;
using namespace pixel_convert::portable;

// The samples of one 2x2 cell: top-left 90, top-right 45, bottom-left 135, bottom-right 0 degrees.
struct cell
{
    // The order follows the cell row by row, so {0, 100, 100, 200} means 0 at 90 degrees and 200
    // at 0 degrees.
    int i90, i45, i135, i0;
};

// A polarized source whose every cell holds the same four samples.
test_image uniform_source(std::string_view name, int32_t width, int32_t height, const cell& c)
{
    test_image src(name, width, height, 3);
    // These two names take 16-bit samples; any other name is written as bytes, so a new 16-bit
    // source must be added here.
    const bool deep = name == "P116" || name == "P216";
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int v = y % 2 == 0 ? (x % 2 == 0 ? c.i90 : c.i45) : (x % 2 == 0 ? c.i135 : c.i0);
            if (deep)
                src.set_u16(x, y, 0, static_cast<uint16_t>(v));
            else
                src.row(y)[x] = static_cast<uint8_t>(v);
        }
    return src;
}

// The four planes of an "ADp1" or "ADp2" image over a buffer of 4 x height rows of one plane's samples.
img::img_descriptor planar_view(test_image& rows, std::string_view name, int32_t height)
{
    // The descriptor still refers to the buffer of rows, which must outlive it, and keeps its
    // width, pitch and data size. Only format and height change: a 2x8 buffer seen as 2x2 planes
    // has plane 0 in rows 0 and 1, plane 1 in rows 2 and 3, and so on.
    auto d = rows.descriptor();
    d.fourcc = fourcc(name);
    d.height = height;
    return d;
}

uint16_t sample(const test_image& image, int32_t x, int32_t y, int index, bool deep)
{
    // Four values make up a pixel, so in the 8-bit case value 2 of pixel 1 is byte 6 of the line.
    return deep ? image.u16(x, y, index) : image.line(y)[static_cast<size_t>(4 * x + index)];
}

struct adi_case
{
    std::string_view source;
    cell samples;
    std::array<int, 3> adi; // angle, degree, intensity
};

class AdiExamples : public testing::TestWithParam<adi_case>
{};

TEST_P(AdiExamples, InterleavedPlanarAndPackedAgree)
{
    const auto& c = GetParam();
    const bool deep = c.source == "P116";
    auto src = uniform_source(c.source, 4, 4, c.samples);
    test_image adi(deep ? "ADI2" : "ADI1", 2, 2, 5);
    test_image packed(deep ? "PPM2" : "PPM1", 2, 2, 5);
    test_image plane_rows(deep ? "Y16 " : "Y800", 2, 8, 3);
    ASSERT_TRUE(convert_by_backend(adi, src) && convert_by_backend(packed, src));
    const auto planar = planar_view(plane_rows, deep ? "ADp2" : "ADp1", 2);
    // The planar form is resolved and called directly, because its destination is a descriptor
    // over plane_rows and not a test_image of its own.
    const auto split = pol_half_size_resolver(img::img_type_of(planar), src.type());
    ASSERT_NE(split, nullptr);
    split(planar, src.descriptor());

    // The packed output runs by rising angle, 0, 45, 90, 135, which is not the order of the
    // samples in the cell.
    const int by_angle[4] = {c.samples.i0, c.samples.i45, c.samples.i90, c.samples.i135};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x) {
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(sample(adi, x, y, i, deep), c.adi[i]) << "value " << i << " at " << x << "," << y;
                // Each plane is two rows high, so plane i starts at row 2 * i; the fourth, from
                // row 6, must be zero like the fourth interleaved value.
                const int32_t plane_row = y + 2 * i;
                EXPECT_EQ(deep ? plane_rows.u16(x, plane_row) : plane_rows.line(plane_row)[x], c.adi[i]);
            }
            EXPECT_EQ(sample(adi, x, y, 3, deep), 0);
            EXPECT_EQ(deep ? plane_rows.u16(x, y + 6) : plane_rows.line(y + 6)[x], 0);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(sample(packed, x, y, i, deep), by_angle[i]);
        }
    EXPECT_TRUE(adi.guard_intact() && packed.guard_intact() && plane_rows.guard_intact());
}

// Second case: the differences are 200 - 0 = 200 and 100 - 100 = 0, so the angle is 0 and lands on
// the midpoint 128. The magnitude is sqrt((200^2 + 0^2) / 2) = 141.42, rounded to 141. The degree
// is 141 * 255 / 200 = 179.8, cut to 179, and the intensity is half of 200. In 16 bits the degree
// is rounded instead: 50000 * 65535 / 70000 = 46810.7 gives 46811.
INSTANTIATE_TEST_SUITE_P(
    Cells, AdiExamples,
    testing::Values(adi_case{"P180", {0, 0, 0, 0}, {128, 0, 0}},           // atan2(0, 0) is 0
                    adi_case{"P180", {0, 100, 100, 200}, {128, 179, 100}}, // magnitude round(141.42)
                    adi_case{"P180", {200, 100, 100, 0}, {255, 179, 100}}, // x = 256 saturates
                    adi_case{"P180", {10, 200, 30, 90}, {174, 255, 50}},   // degree clamped to 255
                    adi_case{"P180", {1, 2, 3, 4}, {115, 102, 3}},
                    adi_case{"P116", {0, 1000, 0, 1000}, {40960, 65535, 500}},
                    // S1^2 + S2^2 = 5e9 does not fit 32 bits.
                    adi_case{"P116", {10000, 60000, 10000, 60000}, {40960, 46811, 35000}},
                    adi_case{"P116", {0, 0, 0, 65535}, {32768, 46340, 32768}},
                    adi_case{"P116", {30000, 1000, 50000, 20000}, {14284, 46350, 25000}}));

TEST(PolarizationAdi, EightBitTablesMatchTheFunctionsOfOneCell)
{
    // The fixed seed repeats the same 1024 cells on every run, so a mismatch can be reproduced
    // from the coordinates printed.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    test_image src("P180", 64, 64, 1);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            src.row(y)[x] = static_cast<uint8_t>(byte(random));
    test_image adi("ADI1", 32, 32);
    test_image hue("HSV4", 32, 32);
    ASSERT_TRUE(convert_by_backend(adi, src));
    transform_params params;
    // Mode 2 writes angle and degree as the first two values, then a constant 255 and 0, so its
    // result can be checked against the same two functions as the ADI image.
    params.polarization_mode = 2;
    portable_find_pol_fmt_to_visualization(hue.type(), src.type())(hue.descriptor(), src.descriptor(), params);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            const int i90 = src.line(2 * y)[2 * x], i45 = src.line(2 * y)[2 * x + 1];
            const int i135 = src.line(2 * y + 1)[2 * x], i0 = src.line(2 * y + 1)[2 * x + 1];
            const int angle = pol_angle8(i0 - i90, i45 - i135);
            const int degree = pol_degree8(pol_magnitude8(i0 - i90, i45 - i135), i0 + i90);
            const auto line = adi.line(y).subspan(static_cast<size_t>(4 * x), 4);
            // Adding 1 before the shift rounds the mean of the 0 and 90 degree samples up at a
            // half: 4 and 1 give 3.
            ASSERT_EQ(std::vector<int>(line.begin(), line.end()), (std::vector<int>{angle, degree, (i0 + i90 + 1) >> 1, 0}))
                << x << "," << y;
            const auto visual = hue.line(y).subspan(static_cast<size_t>(4 * x), 4);
            ASSERT_EQ(std::vector<int>(visual.begin(), visual.end()), (std::vector<int>{angle, degree, 255, 0}));
        }
}

TEST(PolarizationAdi, AngleAndDegreeLimits)
{
    // The angle scale wraps between its two ends. Exactly 180 degrees comes out as 256 and is
    // clamped to 255, while (-255, -1) lies just above -180 degrees and rounds to 0, so nearly
    // equal directions may sit at opposite ends.
    EXPECT_EQ(pol_angle8(-200, 0), 255);
    EXPECT_EQ(pol_angle8(-255, -1), 0);
    EXPECT_EQ(pol_angle16(-200, 0), 65535);
    EXPECT_EQ(pol_angle16(1000, 1000), 40960);
    EXPECT_EQ(pol_magnitude8(255, 255), 255);
    // A sum of 0 must give degree 0 whatever the magnitude, since the division has no result
    // there.
    EXPECT_EQ(pol_degree8(200, 0), 0);
    EXPECT_EQ(pol_degree16(0, 500, 500), 0);
    EXPECT_EQ(pol_degree16(1, 65535, 65535), 65535);
}

struct pair_case
{
    std::string_view dst, src;
    bool served;
};

TEST(PolarizationResolvers, HalfSizePairs)
{
    const pair_case cases[] = {
        {"ADI1", "P180", true},  {"ADp1", "P180", true},  {"ADp1", "P280", true},  {"PPM1", "P180", true},
        {"PPB1", "P280", true},  {"ADI2", "P116", true},  {"ADp2", "P116", true},  {"ADp2", "P216", true},
        {"PPM2", "P116", true},  {"PPB2", "P216", true},  {"ADI1", "P280", false}, {"PPB1", "P180", false},
        {"ADI2", "P180", false}, {"ADI1", "P116", false}, {"PPM2", "P216", false}, {"ADC1", "P280", false},
        {"Y800", "P180", false}, {"ADI1", "Y800", false}};
    for (const auto& c : cases)
        EXPECT_EQ(pol_half_size_resolver({fourcc(c.dst), 4, 3}, {fourcc(c.src), 8, 6}) != nullptr, c.served)
            << c.dst << " <- " << c.src;
    const auto adi = fourcc("ADI1"), p180 = fourcc("P180");
    // 5 / 2 is 2 in integer division, so the resolver accepts the odd width; the conversion it
    // returns is the one that declines such a source.
    EXPECT_NE(pol_half_size_resolver({adi, 2, 2}, {p180, 5, 4}), nullptr); // integer halves
    EXPECT_EQ(pol_half_size_resolver({adi, 4, 4}, {p180, 4, 4}), nullptr);
    // 0 is the integer half of 1, so the size relation holds here and the pair is refused for
    // being empty.
    EXPECT_EQ(pol_half_size_resolver({adi, 0, 1}, {p180, 1, 2}), nullptr);
    EXPECT_EQ(pol_half_size_resolver({adi, 1, 0}, {p180, 2, 1}), nullptr);
}

TEST(PolarizationResolvers, VisualizationAndColourAdiSlots)
{
    // One destination serves all the lookups, so the outcome differs only by source format. The
    // mode is not known yet at this point, as it arrives with the parameters of the call.
    const img::img_type any{fourcc("BGR4"), 4, 4};
    for (const auto* name : {"P180", "ADI1", "P280", "ADC1"})
        EXPECT_NE(portable_find_pol_fmt_to_visualization(any, {fourcc(name), 8, 8}), nullptr) << name;
    for (const auto* name : {"P116", "Y800", "ADI2", "P1CP"})
        EXPECT_EQ(portable_find_pol_fmt_to_visualization(any, {fourcc(name), 8, 8}), nullptr) << name;
    EXPECT_NE(portable_find_pol_accu_adi_rgb({fourcc("ADC1"), 4, 4}), nullptr);
    EXPECT_NE(portable_find_pol_accu_adi_rgb({fourcc("ADC2"), 4, 4}), nullptr);
    EXPECT_EQ(portable_find_pol_accu_adi_rgb({fourcc("ADI1"), 4, 4}), nullptr);
    const auto backend = get_portable_backend_table();
    EXPECT_EQ(backend.find_pol_fmt_to_visualization, &portable_find_pol_fmt_to_visualization);
    EXPECT_EQ(backend.find_pol_accu_adi_rgb, &portable_find_pol_accu_adi_rgb);
}

struct size_case
{
    const char* what;
    int32_t width, height, src_pitch, dst_pitch;
    int64_t dst_size;
    bool passes;
};

TEST(PolarizationSizeCheck, InterleavedAndPlanarLayouts)
{
    // The first two numbers are the bytes of a source sample and of a destination pixel, and the
    // last is the number of planes. For 8x4 the interleaved destination is 4 pixels of 4 bytes in
    // 2 rows: 32 bytes when packed, but 20 + 16 = 36 with a pitch of 20, because the last row
    // needs no padding.
    constexpr pol_layout interleaved{1, 4, 2, 1}, planar{2, 2, 2, 4};
    const size_case interleaved_cases[] = {
        {"exact", 8, 4, 8, 16, 32, true},
        {"odd width", 5, 4, 5, 8, 16, false},
        {"odd height", 8, 3, 8, 16, 32, false},
        {"no width", 0, 4, 8, 16, 32, false},
        {"short source pitch", 8, 4, 7, 16, 32, false},
        {"short destination pitch", 8, 4, 8, 15, 32, false},
        {"destination one byte short", 8, 4, 8, 16, 31, false},
        {"padded last row not needed", 8, 4, 8, 20, 36, true},
        // Bottom-up images: rows a negative pitch apart, as far as a positive one's.
        {"bottom-up source", 8, 4, -8, 16, 32, true},
        {"bottom-up destination", 8, 4, 8, -16, 32, true},
        {"short bottom-up source pitch", 8, 4, -7, 16, 32, false},
        {"short bottom-up destination pitch", 8, 4, 8, -15, 32, false},
        {"bottom-up destination one byte short", 8, 4, 8, -20, 35, false},
    };
    for (const auto& c : interleaved_cases)
        EXPECT_EQ(pol_size_check(interleaved, c.width, c.height, c.src_pitch, c.dst_pitch, c.dst_size), c.passes)
            << c.what;
    // Four planes of two rows: seven pitches and one line.
    EXPECT_TRUE(pol_size_check(planar, 8, 4, 16, 10, 7 * 10 + 8));
    // The line is 4 pixels of 2 bytes, so 7 * 10 + 8 = 78 bytes are needed and 77 must fail.
    EXPECT_FALSE(pol_size_check(planar, 8, 4, 16, 10, 7 * 10 + 7));
}

TEST(PolarizationSizeCheck, OddSourcesLeaveTheDestinationUntouched)
{
    for (const auto* target : {"ADI1", "PPM1"}) {
        auto src = uniform_source("P180", 5, 4, {0, 100, 100, 200});
        test_image dst(target, 2, 2);
        for (int32_t y = 0; y < 2; ++y)
            std::fill_n(dst.row(y), 8, uint8_t{0x5C});
        // True here means that a conversion was found for the formats and sizes, not that it wrote
        // anything: 5x4 passes the halving rule and is then declined for its odd width.
        ASSERT_TRUE(convert_by_backend(dst, src)) << target;
        for (int32_t y = 0; y < 2; ++y)
            EXPECT_EQ(line_of(dst, y), std::vector<uint8_t>(8, 0x5C)) << target;
    }
    auto src = uniform_source("P180", 5, 4, {0, 100, 100, 200});
    test_image hue("HSV4", 2, 2), minimum("Y800", 2, 2);
    std::fill_n(hue.row(0), 8, uint8_t{0x5C});
    std::fill_n(minimum.row(0), 2, uint8_t{0x5C});
    transform_params params;
    // Each mode gets a destination of its own format, four bytes a pixel for mode 2 and one for
    // mode 3, hence the 8 and 2 bytes compared below.
    for (const int mode : {2, 3}) {
        params.polarization_mode = mode;
        auto& dst = mode == 2 ? hue : minimum;
        portable_find_pol_fmt_to_visualization(dst.type(), src.type())(dst.descriptor(), src.descriptor(), params);
    }
    EXPECT_EQ(line_of(hue, 0), std::vector<uint8_t>(8, 0x5C));
    EXPECT_EQ(line_of(minimum, 0), std::vector<uint8_t>(2, 0x5C));
}

TEST(PolarizationVisualization, MinimumAndUnpolarizedIntensity)
{
    const auto visualize = [](test_image& dst, test_image& src, int mode) {
        transform_params params;
        params.polarization_mode = mode;
        portable_find_pol_fmt_to_visualization(dst.type(), src.type())(dst.descriptor(), src.descriptor(), params);
    };
    // The smallest sample, 7, is at the bottom right, so a minimum that skipped the second row
    // would give 45.
    auto src = uniform_source("P180", 4, 2, {90, 45, 135, 7});
    test_image minimum("Y800", 2, 1, 2);
    visualize(minimum, src, 3);
    EXPECT_EQ(line_of(minimum, 0), bytes({7, 7}));

    // Degree 255 leaves nothing, degree 0 all of the intensity.
    test_image adi("ADI1", 4, 1, 3);
    // Each pixel is angle, degree, intensity, 0. The result follows intensity * (255 - degree) /
    // 255, rounded: degree 128 with intensity 200 gives 200 * 127 / 255 = 99.6, so 100. The angle
    // of 9 must have no influence.
    const std::array<uint8_t, 16> pixels = {9, 255, 200, 0, 9, 0, 200, 0, 9, 128, 200, 0, 9, 255, 0, 0};
    std::copy(pixels.begin(), pixels.end(), adi.row(0));
    test_image intensity("Y800", 4, 1, 2);
    visualize(intensity, adi, 4);
    EXPECT_EQ(line_of(intensity, 0), bytes({0, 200, 100, 0}));

    // Modes without a visualization of their own write nothing.
    for (const int mode : {-1, 0, 1, 5, 7}) {
        test_image untouched("Y800", 2, 1);
        untouched.row(0)[0] = untouched.row(0)[1] = 0x5C;
        visualize(untouched, src, mode);
        EXPECT_EQ(line_of(untouched, 0), bytes({0x5C, 0x5C})) << mode;
    }
    EXPECT_TRUE(minimum.guard_intact() && intensity.guard_intact());
}

TEST(PolarizationColourAdi, EightAndSixteenBitByteOrder)
{
    test_image angle("Y800", 2, 1, 1), first("BGR4", 2, 1, 1), second("BGR4", 2, 1, 1), dst("ADC1", 2, 1, 3);
    angle.row(0)[0] = 7, angle.row(0)[1] = 8;
    first.fill_bgr({{1, 2, 3, 4}, {11, 12, 13, 14}});
    second.fill_bgr({{21, 22, 23, 24}, {31, 32, 33, 34}});
    portable_find_pol_accu_adi_rgb(dst.type())(dst.descriptor(), angle.descriptor(), first.descriptor(),
                                               second.descriptor());
    // Each output pixel takes 8 bytes: the angle, the first colour reversed, the second colour
    // reversed, then 0. The fourth byte of a colour pixel is dropped, so the 4, 14, 24 and 34 put
    // in above must not appear.
    EXPECT_EQ(line_of(dst, 0), bytes({7, 3, 2, 1, 23, 22, 21, 0, 8, 13, 12, 11, 33, 32, 31, 0}));
    EXPECT_TRUE(dst.guard_intact());

    test_image angle16("Y16 ", 1, 1), first16("RGB6", 1, 1), second16("RGB6", 1, 1), dst16("ADC2", 1, 1, 2);
    angle16.set_u16(0, 0, 0, 0xA000);
    for (int i = 0; i < 4; ++i) {
        first16.set_u16(0, 0, i, static_cast<uint16_t>(0x100 + i));
        second16.set_u16(0, 0, i, static_cast<uint16_t>(0x200 + i));
    }
    portable_find_pol_accu_adi_rgb(dst16.type())(dst16.descriptor(), angle16.descriptor(), first16.descriptor(),
                                                 second16.descriptor());
    // The same order in 16-bit units; distinct high and low bytes would reveal a swap or a cut to
    // 8 bits.
    const uint16_t expected[8] = {0xA000, 0x102, 0x101, 0x100, 0x202, 0x201, 0x200, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(dst16.u16(0, 0, i), expected[i]) << i;
}

TEST(PolarizationColourAdi, ShortImagesLeaveTheDestinationUntouched)
{
    test_image angle("Y800", 2, 2), first("BGR4", 2, 2), short_colour("BGR4", 2, 1), dst("ADC1", 2, 2);
    first.set_bgr(0, 1, 1, 2, 3);
    const auto accumulate = portable_find_pol_accu_adi_rgb(dst.type());
    accumulate(dst.descriptor(), angle.descriptor(), first.descriptor(), short_colour.descriptor());
    auto narrow = first.descriptor();
    // Two pixels of 4 bytes need a pitch of 8, so 7 is one byte short. The change is made to a
    // copy of the descriptor, and the image stays usable for the later calls.
    narrow.planes[0].pitch = 7;
    accumulate(dst.descriptor(), angle.descriptor(), narrow, first.descriptor());
    auto small = dst.descriptor();
    small.data_size -= 1;
    accumulate(small, angle.descriptor(), first.descriptor(), first.descriptor());
    for (int32_t y = 0; y < 2; ++y)
        EXPECT_EQ(line_of(dst, y), std::vector<uint8_t>(16, 0));
    // The same images with their full descriptors must now be written, which shows that the zeros
    // above came from the refusals. The pixel set at (0, 1) appears in row 1 as 3, 2, 1 twice,
    // because first serves as both colours.
    accumulate(dst.descriptor(), angle.descriptor(), first.descriptor(), first.descriptor());
    EXPECT_EQ(line_of(dst, 1), bytes({0, 3, 2, 1, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

} // namespace
} // namespace pixel_convert_test
