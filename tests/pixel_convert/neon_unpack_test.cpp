/*
 * Checks the NEON conversions that unpack 10-bit and 12-bit samples, change between 8 and 16 bits,
 * and spread mono into colour. The main check converts random rows with the NEON and the portable
 * backend and demands equal bytes at every width from 1 to 80, so that block, overlap and tail
 * code all run. Hand-worked examples fix the bit layouts independently of the portable code, and
 * buffers without spare bytes expose accesses past a line to the address sanitizer. The last tests
 * cover what the resolvers accept and where the block loop places its steps.
 */
#include "backend_convert.h"

#include <pixel_convert/neon/block_rows.h>
#include <pixel_convert/neon/neon_registry.h>
#include <pixel_convert/neon/neon_tables.h>
#include <pixel_convert/neon/raw_conversions.h>
#include <pixel_convert/packing_class.h>
#include <pixel_convert/transform_params.h>

#include <img/pixel_format_info.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

namespace pixel_convert_test {
namespace {

using namespace pixel_convert;
using namespace pixel_convert::neon;

// One source of each packing class, in class order.
constexpr std::string_view packed_sources[] = {"Y10 ", "Y10P", "Y10p", "Y12 ", "Y1DP", "Y12P", "Y12p"};

void fill_random(test_image& image, int32_t height, std::mt19937& random)
{
    for (int32_t y = 0; y < height; ++y)
        std::generate_n(image.row(y), image.line_bytes(), [&] { return static_cast<uint8_t>(random()); });
}

// Random rows of every width from 1 to 80 and three rows, converted by both backends: the lines equal byte for
// byte, and neither writes into the guard bytes after each line.
void expect_same_as_portable(std::string_view dst_name, std::string_view src_name)
{
    // The seed depends only on the two formats, so a failing pair sees the same data when it is
    // run alone.
    std::mt19937 random(fourcc(src_name) ^ fourcc(dst_name));
    for (int32_t width = 1; width <= 80; ++width) {
        test_image src(src_name, width, 3, 7);
        fill_random(src, 3, random);
        test_image neon(dst_name, width, 3, 7);
        test_image portable(dst_name, width, 3, 7);
        // A declined conversion counts as a failure, so this helper suits only pairs that NEON
        // serves from a width of one pixel.
        ASSERT_TRUE(neon_convert(neon, src)) << dst_name << " <- " << src_name << " width " << width;
        ASSERT_TRUE(convert_by_backend(portable, src));
        for (int32_t y = 0; y < 3; ++y)
            ASSERT_EQ(line_of(neon, y), line_of(portable, y))
                << dst_name << " <- " << src_name << " width " << width << " row " << y;
        // The guard bytes of the source are checked as well, since the conversion must not write
        // there either.
        ASSERT_TRUE(neon.guard_intact() && src.guard_intact()) << dst_name << " <- " << src_name << " " << width;
    }
}

TEST(NeonUnpack, SameAsPortableForEveryPackingAndWidth)
{
    for (std::string_view source : packed_sources)
        for (std::string_view target : {"Y16 ", "Y800"})
            expect_same_as_portable(target, source);
}

// Source and target patterns differ on purpose: unpacking keeps every sample in its place and does
// not look at the pattern.
TEST(NeonUnpack, BayerSourcesToEveryPhaseOfTarget)
{
    for (std::string_view source : {"BGAP", "GRCp", "RG12"})
        for (std::string_view target : {"RG16", "GBRG", "RAW2", "RAW1"})
            expect_same_as_portable(target, source);
}

TEST(NeonDepthAndMonoToColour, EveryTableRowSameAsPortable)
{
    // Walking the tables themselves means that a row added to one of them is tested without a
    // change here.
    for (const table_getter getter :
         {neon_table_mono8_to_bgr, neon_table_mono16_to_bgr, neon_table_16bit_to_8bit, neon_table_8bit_to_16bit})
        for (const conversion_entry& row : getter()) {
            // The four bytes of the code are its characters in memory order, with no terminator
            // after them, so the length has to be given.
            const std::string dst(reinterpret_cast<const char*>(&row.dst), 4);
            const std::string src(reinterpret_cast<const char*>(&row.src), 4);
            // The comparison below starts at width 1 and would fail on a row that asks for more.
            EXPECT_EQ(row.min_width, 1);
            expect_same_as_portable(dst, src);
        }
}

// One row in a buffer of exactly its line bytes, so that the address sanitizer sees any access past the line.
struct exact_row
{
    // Must stay declared before the image, whose initializer takes the address and size of this
    // buffer. Resizing the vector later would leave the descriptor pointing at freed memory.
    std::vector<uint8_t> bytes;
    img::img_descriptor image;

    exact_row(std::string_view name, int32_t width)
        : bytes(static_cast<size_t>(img::line_bytes(fourcc(name), width)), 0x5A),
          image(img::make_img_descriptor(fourcc(name), width, 1, static_cast<int32_t>(bytes.size()), 0, bytes.data(),
                                         static_cast<int32_t>(bytes.size())))
    {}
};

// The results are not compared; the test has its full effect only in an address sanitizer build.
// Width 1 is the hardest case for the grouped packings, as the line then ends inside a group.
TEST(NeonUnpack, NoAccessPastTheLineOfAnExactBuffer)
{
    for (std::string_view source : packed_sources)
        for (std::string_view target : {"Y16 ", "Y800"})
            for (int32_t width = 1; width <= 40; ++width) {
                exact_row src(source, width);
                exact_row dst(target, width);
                const auto fn = find_backend_conversion(get_neon_backend_table(), img::img_type_of(dst.image),
                                                        img::img_type_of(src.image));
                ASSERT_NE(fn, nullptr);
                fn(dst.image, src.image);
            }
}

// One whole group of a packing: its bytes as they lie in memory and the samples they hold, moved
// to the top of 16 bits.
struct unpack_example
{
    std::string_view source;
    std::vector<int> bytes;
    std::vector<uint16_t> words; // the 16-bit results; the 8-bit ones are their high bytes
};

class NeonUnpackExamples : public testing::TestWithParam<unpack_example>
{};

// Each example repeated to 40 pixels, so that vector blocks and the row's tail both convert it.
TEST_P(NeonUnpackExamples, SixteenAndEightBitSamples)
{
    const auto& c = GetParam();
    const auto group = static_cast<int32_t>(c.words.size());
    // The first width is a single group, too short for a vector block. The second, 40, is a
    // multiple of every group length used (1, 2 and 4), so the repeated bytes end on a whole
    // group.
    for (const int32_t width : {group, 40}) {
        test_image src(c.source, width, 1, 3);
        for (int32_t i = 0; i < src.line_bytes(); ++i)
            src.row(0)[i] = static_cast<uint8_t>(c.bytes[static_cast<size_t>(i) % c.bytes.size()]);
        test_image deep("Y16 ", width, 1, 3);
        test_image narrow("Y800", width, 1, 3);
        ASSERT_TRUE(neon_convert(deep, src) && neon_convert(narrow, src));
        for (int32_t x = 0; x < width; ++x) {
            EXPECT_EQ(deep.u16(x, 0), c.words[static_cast<size_t>(x % group)]) << c.source << " pixel " << x;
            EXPECT_EQ(narrow.row(0)[x], c.words[static_cast<size_t>(x % group)] >> 8) << c.source << " pixel " << x;
        }
        EXPECT_TRUE(deep.guard_intact() && narrow.guard_intact());
    }
}

// In "Y10P" the fifth byte holds the low bits, lowest pair first: 0b11100100 gives 0, 1, 2, 3, so
// the second sample is 0x00 with 1 << 6, which is 0x0040. The three 12-bit layouts unpack the same
// bytes AB CD EF differently: "Y12P" takes its low nibbles from the middle byte, "Y1DP" from the
// last, and "Y12p" reads the bits from the lowest up, giving 0xDAB and 0xEFC.
INSTANTIATE_TEST_SUITE_P(
    Layouts, NeonUnpackExamples,
    testing::Values(unpack_example{"Y10P", {0x80, 0x00, 0xFF, 0x01, 0b11100100}, {0x8000, 0x0040, 0xFF80, 0x01C0}},
                    unpack_example{"Y10 ", {0xFF, 0xFF}, {0xFFC0}}, unpack_example{"Y12 ", {0xFF, 0x0F}, {0xFFF0}},
                    unpack_example{"Y12P", {0xAB, 0xCD, 0xEF}, {0xABD0, 0xEFC0}},
                    unpack_example{"Y12p", {0xAB, 0xCD, 0xEF}, {0xDAB0, 0xEFC0}},
                    unpack_example{"Y1DP", {0xAB, 0xCD, 0xEF}, {0xABF0, 0xCDE0}},
                    unpack_example{"Y10p", {0xFF, 0x03, 0x00, 0x00, 0x00}, {0xFFC0, 0, 0, 0}}));

TEST(NeonDepthAndMonoToColour, Examples)
{
    // Nine pixels are one more than a group of eight, and the checks of single pixels look at the
    // last one, x = 8.
    test_image deep("Y16 ", 9, 1, 2);
    for (int32_t x = 0; x < 9; ++x)
        deep.set_u16(x, 0, 0, 0x12FF);
    test_image narrow("Y800", 9, 1, 2);
    ASSERT_TRUE(neon_convert(narrow, deep));
    EXPECT_EQ(line_of(narrow, 0), std::vector<uint8_t>(9, 0x12));
    test_image widened("Y16 ", 9, 1, 2);
    ASSERT_TRUE(neon_convert(widened, narrow));
    // Widening puts the byte on top and leaves the low byte zero; it does not repeat it as 0x1212.
    EXPECT_EQ(widened.u16(8, 0), 0x1200);

    test_image bgra("BGR4", 9, 1, 2);
    test_image rgb64("RGB6", 9, 1, 2);
    ASSERT_TRUE(neon_convert(bgra, deep) && neon_convert(rgb64, deep));
    // Byte 32 is where pixel 8 starts at four bytes a pixel. Colour takes the high byte of the
    // sample and alpha is opaque.
    EXPECT_EQ(std::vector<uint8_t>(bgra.line(0).begin() + 32, bgra.line(0).end()), bytes({0x12, 0x12, 0x12, 0xFF}));
    for (int sample = 0; sample < 4; ++sample)
        EXPECT_EQ(rgb64.u16(8, 0, sample), sample < 3 ? 0x12FF : 0xFFFF);

    test_image white("Y800", 1, 1, 2);
    white.row(0)[0] = 0xFF;
    test_image white64("RGB6", 1, 1, 2);
    ASSERT_TRUE(neon_convert(white64, white));
    // White from 8 bits reaches only 0xFF00 in the colour samples, while alpha is the full 0xFFFF.
    for (int sample = 0; sample < 4; ++sample)
        EXPECT_EQ(white64.u16(0, 0, sample), sample < 3 ? 0xFF00 : 0xFFFF);
    EXPECT_TRUE(bgra.guard_intact() && rgb64.guard_intact() && white64.guard_intact());
}

TEST(NeonUnpack, ResolversServeThePortablePairsOnly)
{
    // Accepted although the patterns differ and the image is a single pixel.
    EXPECT_NE(neon_unpack_to_16bit_resolver(type_of("RG16", 1, 1), type_of("BG10", 1, 1)), nullptr);
    EXPECT_NE(neon_unpack_to_8bit_resolver(type_of("RAW1", 3, 1), type_of("GRCp", 3, 1)), nullptr);
    // The refusals in turn: unequal widths, unequal heights, a target of the wrong depth for each
    // resolver, and a source that is not packed.
    EXPECT_EQ(neon_unpack_to_16bit_resolver(type_of("Y16 ", 8, 2), type_of("Y10P", 12, 2)), nullptr);
    EXPECT_EQ(neon_unpack_to_8bit_resolver(type_of("Y800", 8, 2), type_of("Y10P", 8, 4)), nullptr);
    EXPECT_EQ(neon_unpack_to_16bit_resolver(type_of("Y800", 8, 2), type_of("Y12p", 8, 2)), nullptr);
    EXPECT_EQ(neon_unpack_to_8bit_resolver(type_of("Y16 ", 8, 2), type_of("Y12p", 8, 2)), nullptr);
    EXPECT_EQ(neon_unpack_to_8bit_resolver(type_of("Y800", 8, 2), type_of("BG16", 8, 2)), nullptr);
}

// A 48-pixel row of four-pixel groups: blocks at 0 and 16, then 32; 40 pixels: 0, 16, then 24; 16 pixels: 0.
// A partial last group is left to the caller.
TEST(NeonBlockRows, BlocksEndAtTheLastWholeGroup)
{
    struct
    {
        int32_t width;
        std::vector<int32_t> blocks;
        int32_t covered;
    } const cases[] = {{48, {0, 16, 32}, 48}, {40, {0, 16, 24}, 40}, {16, {0}, 16}, {42, {0, 16, 24}, 40}};
    for (const auto& c : cases) {
        std::vector<int32_t> blocks;
        // The callback may receive the same pixels twice: at width 40 the blocks at 16 and 24
        // share pixels 24 to 31. At width 42 the return value 40 tells the caller that two pixels
        // remain.
        const int32_t covered = for_each_grouped_block<16, 4>(c.width, [&](int32_t x) { blocks.push_back(x); });
        EXPECT_EQ(blocks, c.blocks) << c.width;
        EXPECT_EQ(covered, c.covered) << c.width;
    }
}

} // namespace
} // namespace pixel_convert_test
