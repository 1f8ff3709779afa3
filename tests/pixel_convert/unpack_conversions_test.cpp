/*
 * Checks the kernels that expand packed 10-bit and 12-bit rows to 16-bit or 8-bit samples, and
 * those that change between these two depths. Hand-made byte rows fix the bit order of each
 * packing, and resolver calls fix which format pairs and sizes are accepted. The round trips then
 * pack random images with the packing kernels and unpack them again, so they depend on both
 * directions agreeing. Samples sit at the top of the 16-bit word with the unused low bits 0, which
 * makes the 8-bit result the high byte.
 */
#include "backend_convert.h"

#include <pixel_convert/packing_class.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pixel_convert_test {
namespace {

using namespace pixel_convert;

// One row of packed input with its expected samples. The number of words sets the image width, so
// bytes must hold just what a row of that many pixels occupies.
struct unpack_case
{
    std::string_view source;
    std::vector<int> bytes;
    std::vector<uint16_t> words; // the 16-bit samples; the 8-bit ones are their high bytes
};

class UnpackExamples : public testing::TestWithParam<unpack_case>
{};

TEST_P(UnpackExamples, SixteenAndEightBitSamples)
{
    const auto& c = GetParam();
    const auto width = static_cast<int32_t>(c.words.size());
    test_image src(c.source, width, 1, 2);
    for (size_t i = 0; i < c.bytes.size(); ++i)
        src.row(0)[i] = static_cast<uint8_t>(c.bytes[i]);
    test_image deep("Y16 ", width, 1, 3);
    test_image narrow("Y800", width, 1, 3);
    // Both targets are unpacked from the same source, so the 8-bit path is held to the high byte
    // of the 16-bit path's expected value.
    ASSERT_TRUE(convert_by_backend(deep, src) && convert_by_backend(narrow, src));
    for (int32_t x = 0; x < width; ++x) {
        EXPECT_EQ(deep.u16(x, 0), c.words[x]) << c.source << " pixel " << x;
        EXPECT_EQ(narrow.row(0)[x], c.words[x] >> 8) << c.source << " pixel " << x;
    }
    EXPECT_TRUE(deep.guard_intact() && narrow.guard_intact());
}

// In the second case the last byte 0x1B is 00 01 10 11 in binary and holds the low bits of four
// pixels, the first pixel in the lowest pair: (1 << 2 | 3) << 6 = 448, then (2 << 2 | 2) << 6 =
// 640. Y12P and Y1DP give the same words from 0xAB, 0xCD and 0x21, with the shared nibble byte in
// the middle or at the end; its low nibble goes to the first pixel.
INSTANTIATE_TEST_SUITE_P(
    Layouts, UnpackExamples,
    testing::Values(unpack_case{"Y10p", {0xFF, 0x03, 0x00, 0x00, 0x00}, {0xFFC0, 0, 0, 0}},
                    unpack_case{"Y10P", {0x01, 0x02, 0x03, 0x04, 0x1B}, {448, 640, 832, 1024}},
                    unpack_case{"Y12P", {0xAB, 0x21, 0xCD}, {0xAB10, 0xCD20}},
                    unpack_case{"Y1DP", {0xAB, 0xCD, 0x21}, {0xAB10, 0xCD20}},
                    unpack_case{"Y12p", {0xB1, 0x2A, 0xCD}, {0xAB10, 0xCD20}},
                    unpack_case{"BG12", {0x23, 0xF1}, {0x1230}},
                    unpack_case{"Y10 ", {0xFF, 0xFF}, {0xFFC0}},
                    // Partial last groups: the bits outside the line count as 0, the guard bytes are not read.
                    unpack_case{"Y10P", {1, 2, 3, 4, 0x1B, 0x80}, {448, 640, 832, 1024, 0x80 << 8}},
                    unpack_case{"Y10p", {0, 0, 0, 0, 0, 0xFF}, {0, 0, 0, 0, 0xFF << 6}},
                    unpack_case{"Y12P", {0xAB, 0x21, 0xCD, 0x7E}, {0xAB10, 0xCD20, 0x7E00}},
                    unpack_case{"Y1DP", {0xAB, 0xCD, 0x21, 0x7E}, {0xAB10, 0xCD20, 0x7E00}},
                    unpack_case{"Y12p", {0xB1, 0x2A, 0xCD, 0x7E}, {0xAB10, 0xCD20, 0x07E0}}));

// Looks the pair up without running it; null means that no conversion accepts it. The source width
// is separate so that a test can ask for images of unequal width, while the height is shared.
conversion_fn backend_fn(std::string_view dst, std::string_view src, int32_t width = 8, int32_t height = 2,
                         int32_t src_width = 8)
{
    return find_backend_conversion(portable::get_portable_backend_table(), type_of(dst, width, height),
                                   type_of(src, src_width, height));
}

TEST(UnpackResolvers, AcceptPackedSourcesOfAnyPhaseAndRefuseTheRest)
{
    EXPECT_NE(backend_fn("RG16", "BG10"), nullptr);
    EXPECT_NE(backend_fn("RAW1", "GRCp"), nullptr);
    EXPECT_NE(backend_fn("GBRG", "Y1DP"), nullptr);
    // Refused in turn: a source that is not packed, a colour target, and a source 12 wide for a
    // target 8 wide.
    EXPECT_EQ(backend_fn("BG16", "BG16"), nullptr);
    EXPECT_EQ(backend_fn("BGR3", "BG10"), nullptr);
    EXPECT_EQ(backend_fn("Y16 ", "Y10P", 8, 2, 12), nullptr);
    // These calls go to the resolvers directly, because a lookup in the whole table could find the
    // conversion of the other depth instead of showing the refusal.
    EXPECT_EQ(portable::unpack_to_16bit_resolver(type_of("Y800", 8, 2), type_of("Y12p", 8, 2)), nullptr);
    EXPECT_EQ(portable::unpack_to_8bit_resolver(type_of("Y16 ", 8, 2), type_of("Y12p", 8, 2)), nullptr);
}

TEST(DepthConversions, WidenAndNarrowByTheHighByte)
{
    test_image deep("Y16 ", 3, 1, 2);
    // 0x01FF must become 1; rounding would give 2. On the way back the byte moves to the top and
    // the low byte is 0, so 1 gives 0x0100 and not 0x0101.
    deep.set_u16(0, 0, 0, 0x01FF);
    deep.set_u16(1, 0, 0, 0xFF00);
    deep.set_u16(2, 0, 0, 0x8080);
    test_image narrow("Y800", 3, 1, 2);
    ASSERT_TRUE(convert_by_backend(narrow, deep));
    EXPECT_EQ(line_of(narrow, 0), bytes({1, 255, 0x80}));
    test_image wide("Y16 ", 3, 1, 2);
    ASSERT_TRUE(convert_by_backend(wide, narrow));
    EXPECT_EQ(wide.u16(0, 0), 0x0100);
    EXPECT_EQ(wide.u16(1, 0), 0xFF00);
    EXPECT_EQ(wide.u16(2, 0), 0x8000);
    EXPECT_TRUE(narrow.guard_intact() && wide.guard_intact());
    for (auto [dst, src] : {std::pair{"BG16", "BA81"}, {"GB16", "GBRG"}, {"RG16", "RGGB"}, {"BA16", "GRBG"},
                            {"RAW2", "RAW1"}}) {
        EXPECT_NE(backend_fn(dst, src, 5, 3, 5), nullptr) << dst;
        EXPECT_NE(backend_fn(src, dst, 5, 3, 5), nullptr) << src;
    }
}

// The packing kernels of the Bayer and mono targets written and read back: every value returns aligned to the
// top of its 16-bit word, in every packing and phase; rows of whole groups and rows that end in a partial one.
TEST(UnpackRoundTrip, PackedRowsReadBackAsTheValuesAtTheTop)
{
    struct phase_formats
    {
        std::string_view bayer16;
        std::string_view packed[7];
    };
    const phase_formats phases[] = {
        {"BG16", {"BG10", "BGAP", "BGAp", "BG12", "BGDP", "BGCP", "BGCp"}},
        {"GB16", {"GB10", "GBAP", "GBAp", "GB12", "GBDP", "GBCP", "GBCp"}},
        {"BA16", {"BA10", "GRAP", "GRAp", "BA12", "GRDP", "GRCP", "GRCp"}},
        {"RG16", {"RG10", "RGAP", "RGAp", "RG12", "RGDP", "RGCP", "RGCp"}},
    };
    // A fixed seed gives the same samples in every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int32_t width : {16, 12, 4}) {
        const int32_t height = 4;
        test_image colour("RGB6", width, height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                for (int s = 0; s < 4; ++s)
                    colour.set_u16(x, y, s, static_cast<uint16_t>(random()));
        for (const auto& phase : phases) {
            // The 16-bit mosaic of the same colour image supplies the full-precision values. The
            // comparison holds only if the packing kernels choose the same channel at each site
            // and cut the low bits off without rounding.
            test_image reference(phase.bayer16, width, height);
            ASSERT_TRUE(convert_by_backend(reference, colour));
            for (std::string_view name : phase.packed) {
                const int bits = packing_class_of(fourcc(name)).packing_class < 3 ? 10 : 12;
                test_image packed(name, width, height, 2);
                ASSERT_TRUE(convert_by_backend(packed, colour)) << name;
                test_image unpacked("RG16", width, height, 3); // the phase of the target is not compared
                test_image top8("Y800", width, height, 3);
                ASSERT_TRUE(convert_by_backend(unpacked, packed) && convert_by_backend(top8, packed)) << name;
                for (int32_t y = 0; y < height; ++y)
                    for (int32_t x = 0; x < width; ++x) {
                        // For 10 bits, 0xABCD gives v = 0x2AF. The 16-bit result is then 0xABC0
                        // and the 8-bit result 0xAB.
                        const int v = reference.u16(x, y) >> (16 - bits);
                        ASSERT_EQ(unpacked.u16(x, y), v << (16 - bits)) << name << " at " << x << "," << y;
                        ASSERT_EQ(top8.row(y)[x], v >> (bits - 8)) << name << " at " << x << "," << y;
                    }
                EXPECT_TRUE(unpacked.guard_intact() && top8.guard_intact()) << name;
            }
        }
    }
}

TEST(UnpackRoundTrip, MonoPackingsReadBackTheirValues)
{
    std::mt19937 random(11);
    for (int32_t width : {8, 20, 5}) {
        test_image mono("Y16 ", width, 3);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < width; ++x)
                mono.set_u16(x, y, 0, static_cast<uint16_t>(random()));
        for (std::string_view name : {"Y10 ", "Y12 ", "Y10p", "Y10P", "Y12p", "Y12P", "Y1DP"}) {
            // The third character tells the depth: 0 stands for 10 bits, while 2 and D both stand
            // for 12.
            const int bits = name[2] == '0' ? 10 : 12;
            test_image packed(name, width, 3, 2);
            // A packing without a kernel from Y16 at this width is passed over. Once a packed
            // image exists, though, unpacking it must succeed.
            if (!convert_by_backend(packed, mono))
                continue;
            test_image unpacked("Y16 ", width, 3, 1);
            ASSERT_TRUE(convert_by_backend(unpacked, packed)) << name;
            for (int32_t y = 0; y < 3; ++y)
                for (int32_t x = 0; x < width; ++x)
                    ASSERT_EQ(unpacked.u16(x, y), mono.u16(x, y) >> (16 - bits) << (16 - bits))
                        << name << " at " << x << "," << y;
        }
    }
}

} // namespace
} // namespace pixel_convert_test
