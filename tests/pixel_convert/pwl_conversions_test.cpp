/*
 * Checks the conversions of 12-bit "PWL1", "PWL2" and "PWL3" codes to float and to "RGGB" against
 * the decompanding table. The tests write known codes into a source image, look up a conversion in
 * the portable backend table by the two image types, run it and compare the pixels with table
 * entries. The lookup is part of what is tested, since an unregistered conversion fails in the
 * helper that asks for it. Guard bytes behind the rows show writes past a line.
 */
#include "conversion_test_support.h"

#include <pixel_convert/conversion_backend_table.h>
#include <pixel_convert/portable/portable_registry.h>
#include <pixel_convert/portable/portable_tables.h>
#include <pixel_convert/portable/pwl_samples.h>
#include <pixel_convert/pwl_curve.h>
#include <pixel_convert/whitebalance_tables.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace pixel_convert_test {
namespace {

using pixel_convert::pwl_float_table;
using pixel_convert::transform_params;

// This is (2^24 - 1) x 2^-24, the largest float below 1, so full scale can be told apart from a
// result clamped to 1.
constexpr float full_scale_float = 16777215.f * 5.9604645e-8f;

// A PWL image of the given codes, row by row, in the layout of its FourCC.
void write_codes(test_image& image, const std::vector<std::vector<uint16_t>>& codes)
{
    const bool packed = image.type().fourcc == fourcc("PWL1");
    // "PWL3" keeps its code in the upper 12 bits of a little-endian word: 0x123 becomes 0x1230,
    // stored as 0x30, 0x12. "PWL2" stores the same code as 0x23, 0x01.
    const int shift = image.type().fourcc == fourcc("PWL3") ? 4 : 0;
    for (size_t y = 0; y < codes.size(); ++y) {
        uint8_t* row = image.row(static_cast<int32_t>(y));
        const auto& line = codes[y];
        for (size_t x = 0; x < line.size(); ++x) {
            if (!packed) {
                const auto word = static_cast<uint16_t>(line[x] << shift);
                row[2 * x] = static_cast<uint8_t>(word);
                row[2 * x + 1] = static_cast<uint8_t>(word >> 8);
                continue;
            }
            // Two codes share three bytes: the high eight bits of each, then a byte with the low
            // bits of the first in its lower half and those of the second in its upper half. Codes
            // 0xAB1 and 0xCD2 give 0xAB, 0xCD, 0x21. The low bits are ORed in, so the image must
            // still be zero there; writing codes twice into one image would mix them.
            uint8_t* group = row + x / 2 * 3;
            group[x % 2] = static_cast<uint8_t>(line[x] >> 4);
            if (x + 1 < line.size() || x % 2 == 1) // an odd last code has no low-bits byte inside the line
                group[2] = static_cast<uint8_t>(group[2] | (line[x] & 0xF) << (4 * (x % 2)));
        }
    }
}

float float_at(test_image& image, int32_t x, int32_t y)
{
    float v;
    // Copying the bytes avoids any demand on the alignment of the row; x counts pixels of four
    // bytes.
    std::memcpy(&v, image.row(y) + 4 * x, sizeof v);
    return v;
}

const pixel_convert::conversion_backend_table& portable()
{
    static const auto table = pixel_convert::portable::get_portable_backend_table();
    return table;
}

void convert_with(test_image& dst, test_image& src, const transform_params& params)
{
    const auto fn = pixel_convert::find_backend_param_conversion(portable(), dst.type(), src.type());
    // A fatal assertion leaves only this helper, so the null pointer is not called, while the
    // calling test runs on to its own checks.
    ASSERT_NE(fn, nullptr);
    fn(dst.descriptor(), src.descriptor(), params);
}

void convert_plain(test_image& dst, test_image& src)
{
    const auto fn = pixel_convert::find_backend_conversion(portable(), dst.type(), src.type());
    ASSERT_NE(fn, nullptr);
    fn(dst.descriptor(), src.descriptor());
}

TEST(PwlFloatTable, EveryEntryIsTheDecompandedCode)
{
    const float* table = pwl_float_table();
    // Repeated calls must return the same table, not a rebuilt one.
    ASSERT_EQ(table, pwl_float_table());
    for (int code = 0; code < pixel_convert::pwl_code_count; ++code)
        ASSERT_EQ(table[code], pixel_convert::pwl_decompand_to_float(code)) << code;
    EXPECT_EQ(table[0], 0.f);
    EXPECT_EQ(table[4095], full_scale_float);
}

TEST(PwlSamples, EachLayoutReadsItsCodes)
{
    // The last byte serves both codes: its lower half, 1, completes 0xAB and its upper half, 2,
    // completes 0xCD.
    const uint8_t packed[] = {0xAB, 0xCD, 0x21};
    EXPECT_EQ(pixel_convert::portable::pwl_packed12_codes::code_at(packed, 0, 2), 0xAB1);
    EXPECT_EQ(pixel_convert::portable::pwl_packed12_codes::code_at(packed, 1, 2), 0xCD2);
    EXPECT_EQ(pixel_convert::portable::pwl_sample_packed12(packed, 1, 2), pwl_float_table()[0xCD2]);
    // The bytes form the word 0xF123. The low layout must ignore the top four bits and read 0x123;
    // the high layout must drop the bottom four and read 0xF12.
    const uint8_t word[] = {0x23, 0xF1};
    EXPECT_EQ(pixel_convert::portable::pwl_sample_low12(word, 0), pwl_float_table()[0x123]);
    EXPECT_EQ(pixel_convert::portable::pwl_sample_high12(word, 0), pwl_float_table()[0xF12]);
}

struct layout_case
{
    const char* fourcc;
    int32_t width;
};

class PwlToFloat : public ::testing::TestWithParam<layout_case>
{};

// Codes on every segment of the curve, over odd and even sizes; the rows of every image are followed by guard
// bytes, which an odd-width "PWL1" must not read as the last code's low bits.
TEST_P(PwlToFloat, EveryColumnIsTheTableEntryOfItsCode)
{
    const auto [name, width] = GetParam();
    for (int32_t height : {1, 3}) {
        // The codes start at full scale and wrap around the 12-bit range: row 0 begins 4095, 976,
        // 1953 and row 1 begins at 1360.
        std::vector<std::vector<uint16_t>> codes(static_cast<size_t>(height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                codes[static_cast<size_t>(y)].push_back(static_cast<uint16_t>((x * 977 + y * 1361 + 4095) % 4096));
        test_image src(name, width, height, 4);
        write_codes(src, codes);
        test_image dst("RGf0", width, height, 4);
        convert_plain(dst, src);
        // An odd-width "PWL1" line ends before the low bits of its last code.
        const bool cut_last = std::string(name) == "PWL1" && width % 2 == 1;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                // The lost low bits count as 0: at width 3 the last code of row 0 is 1953 = 0x7A1,
                // so the entry of 0x7A0 is expected.
                const uint16_t code = cut_last && x == width - 1 ? codes[y][x] & 0xFF0 : codes[y][x];
                ASSERT_EQ(float_at(dst, x, y), pwl_float_table()[code]) << name << " " << x << "," << y;
            }
        }
        EXPECT_TRUE(dst.guard_intact());

        // With default parameters the conversion that takes gains must give the same bytes as the
        // plain one.
        test_image with_gains_off("RGf0", width, height, 4);
        convert_with(with_gains_off, src, transform_params{});
        for (int32_t y = 0; y < height; ++y)
            EXPECT_EQ(line_of(with_gains_off, y), line_of(dst, y)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PwlToFloat,
                         ::testing::Values(layout_case{"PWL1", 1}, layout_case{"PWL1", 3}, layout_case{"PWL1", 6},
                                           layout_case{"PWL2", 5}, layout_case{"PWL3", 1}, layout_case{"PWL3", 5},
                                           layout_case{"PWL3", 8}));

TEST(PwlToFloat, OddWidthPackedReadsNothingPastTheLine)
{
    test_image src("PWL1", 3, 1, 3); // line bytes: one group and the high byte of the third code
    // The third code is cut to its high byte 0x78 when written, as the line has no room for the 9.
    write_codes(src, {{0x123, 0x456, 0x789}});
    ASSERT_EQ(src.line(0).size(), 4u);
    test_image dst("RGf0", 3, 1);
    convert_plain(dst, src);
    EXPECT_EQ(float_at(dst, 2, 0), pwl_float_table()[0x780]); // low bits past the line count as 0
}

TEST(PwlToFloatWithGains, EachSiteTakesItsGainAndTheResultStopsAtOne)
{
    const uint16_t code = 2000;
    const float linear = pwl_float_table()[code];
    transform_params params;
    params.wb_enable = true;
    // The last gain is large enough to push the value far over 1, so those sites show the clamp.
    const float gains[4] = {0.5f, 2.f, 3.f, 1e9f}; // red, green of red rows, blue, green of blue rows
    std::copy(std::begin(gains), std::end(gains), params.wb_gains);
    for (const char* name : {"PWL1", "PWL2", "PWL3"}) {
        test_image src(name, 3, 3, 2);
        write_codes(src, std::vector<std::vector<uint16_t>>(3, std::vector<uint16_t>(3, code)));
        test_image dst("RGf0", 3, 3, 2);
        convert_with(dst, src, params);
        // Rows 0 and 2 alternate gains 0 and 1; row 1 starts with gain 3 and has gain 2 in its
        // middle. The other products are expected unclamped, so the chosen code must decompand to
        // no more than a third.
        const float expected[3][3] = {{linear * 0.5f, linear * 2.f, linear * 0.5f},
                                      {1.f, linear * 3.f, 1.f},
                                      {linear * 0.5f, linear * 2.f, linear * 0.5f}};
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(float_at(dst, x, y), expected[y][x]) << name << " " << x << "," << y;
        EXPECT_TRUE(dst.guard_intact());
    }
}

TEST(PwlToFloatWithGains, FullScaleStaysBelowOneWithUnitGainsAndReachesOneWithDouble)
{
    for (float gain : {1.f, 2.f}) {
        transform_params params;
        params.wb_enable = true;
        std::fill(std::begin(params.wb_gains), std::end(params.wb_gains), gain);
        test_image src("PWL2", 2, 2);
        write_codes(src, {{4095, 4095}, {4095, 4095}});
        test_image dst("RGf0", 2, 2);
        convert_with(dst, src, params);
        // Unit gain must not round full scale up to 1, while doubling it goes past 1 and is cut
        // there.
        EXPECT_EQ(float_at(dst, 1, 1), gain == 1.f ? full_scale_float : 1.f);
    }
}

TEST(PwlToRggb, EachSiteReadsItsTable)
{
    // The parameters hold a plain pointer to these tables, so the owner must outlive every
    // conversion below.
    auto tables = std::make_unique<pixel_convert::whitebalance_tables>();
    // The offset of 50 per table shows which table a pixel came from. The codes used below add at
    // most 5, so the largest value is 155 and nothing wraps at 256.
    for (int k = 0; k < 4; ++k)
        for (int code = 0; code < pixel_convert::pwl_code_count; ++code)
            tables->wb_lut[k][code] = static_cast<uint8_t>(k * 50 + (code >> 4));
    transform_params params;
    params.wb_tables = tables.get();
    for (const char* name : {"PWL1", "PWL2", "PWL3"}) {
        test_image src(name, 3, 3, 2);
        write_codes(src, {{0x31, 0x31, 0x31}, {0x42, 0x42, 0x42}, {0x53, 0x53, 0x53}});
        test_image dst("RGGB", 3, 3, 2);
        convert_with(dst, src, params);
        // Tables 0 red, 1 green of red rows, 2 blue, 3 green of blue rows; code >> 4 is 3, 4, 5 by row.
        EXPECT_EQ(line_of(dst, 0), bytes({3, 53, 3})) << name;
        // The row starts with table 3, giving 150 + 4, and has table 2 between, giving 100 + 4.
        EXPECT_EQ(line_of(dst, 1), bytes({154, 104, 154})) << name;
        EXPECT_EQ(line_of(dst, 2), bytes({5, 55, 5})) << name;
        EXPECT_TRUE(dst.guard_intact());
    }
}

TEST(PwlToRggb, WithoutTablesTheDestinationIsUnchanged)
{
    test_image src("PWL2", 2, 2);
    test_image dst("RGGB", 2, 2);
    // A nonzero mark, so that a conversion writing zeros would be noticed as well as one writing
    // pixels.
    std::fill_n(dst.row(0), 2, uint8_t{7});
    convert_with(dst, src, transform_params{});
    EXPECT_EQ(line_of(dst, 0), bytes({7, 7}));
}

// A pair of formats with the answer expected from each resolver; the destination is always 4 x 4,
// so a source width other than 4 makes the sizes differ.
struct resolver_case
{
    const char* dst;
    const char* src;
    int32_t src_width;
    bool with_gains;
    bool to_rggb;
};

TEST(PwlResolvers, ServeOnlyEqualSizedPwlSourcesToTheirTarget)
{
    // The first two rows must be served by exactly one resolver. The rest must be refused by both:
    // two for their width, one for the source "PWL4", two for their destination and one for a
    // source that is not PWL.
    const resolver_case cases[] = {
        {"RGf0", "PWL1", 4, true, false}, {"RGf0", "PWL2", 4, true, false}, {"RGf0", "PWL3", 4, true, false},
        {"RGGB", "PWL1", 4, false, true}, {"RGGB", "PWL2", 4, false, true}, {"RGGB", "PWL3", 4, false, true},
        {"RGf0", "PWL2", 6, false, false}, {"RGGB", "PWL3", 2, false, false}, {"RGGB", "PWL4", 4, false, false},
        {"BGf0", "PWL2", 4, false, false}, {"BA81", "PWL1", 4, false, false}, {"RGf0", "RG16", 4, false, false},
    };
    for (const auto& c : cases) {
        const img::img_type dst(fourcc(c.dst), 4, 4);
        const img::img_type src(fourcc(c.src), c.src_width, 4);
        const std::string pair = std::string(c.dst) + " <- " + c.src + " " + std::to_string(c.src_width);
        // Both resolvers are asked about each pair, so a pair served by one also proves that the
        // other declines it.
        EXPECT_EQ(pixel_convert::portable::pwl_to_float_with_gains_resolver(dst, src) != nullptr, c.with_gains) << pair;
        EXPECT_EQ(pixel_convert::portable::pwl_to_rggb_resolver(dst, src) != nullptr, c.to_rggb) << pair;
    }
    // The positions are fixed here too: a resolver inserted ahead of these two fails the test.
    EXPECT_EQ(portable().param_resolvers[0], &pixel_convert::portable::pwl_to_float_with_gains_resolver);
    EXPECT_EQ(portable().param_resolvers[1], &pixel_convert::portable::pwl_to_rggb_resolver);
}

} // namespace
} // namespace pixel_convert_test
