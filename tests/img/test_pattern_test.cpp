/*
 * Checks the moving test pattern: first the functions that give a pixel's colour or sample, then
 * the rows fill_test_pattern writes for a pixel-format code, then its behaviour at the edges of a
 * buffer. Small images are compared with bytes spelled out in the test, and mono and Bayer rows
 * are read back by unpack and compared with pattern_sample. The codes of device_pixel_formats are
 * also drawn at odd widths between guard bytes, and their output is hashed and compared with
 * golden_hashes. A code added to device_pixel_formats therefore needs a row in golden_hashes as
 * well.
 */
#include <genicam_gen/local_url.h>
#include <img/fourcc.h>
#include <img/pfnc_fourcc_table.h>
#include <img/pixel_format_info.h>
#include <img/test_pattern.h>

#include "RowLevels.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using img::make_fourcc;

// The device's pixel-format list.
constexpr std::array<uint32_t, 44> device_pixel_formats = {
    0x01080001, 0x01080008, 0x01080009, 0x0108000A, 0x0108000B, 0x010A0046, 0x010A0052, 0x010A0054, 0x010A0056,
    0x010A0058, 0x010C0006, 0x010C002A, 0x010C002B, 0x010C002C, 0x010C002D, 0x010C0047, 0x010C0053, 0x010C0055,
    0x010C0057, 0x010C0059, 0x01100007, 0x0110002E, 0x0110002F, 0x01100030, 0x01100031, 0x020C003C, 0x020C005A,
    0x02100032, 0x0210003B, 0x02180015, 0x02200017, 0x02400051, 0x8108000A, 0x8108000D, 0x810C000B, 0x810C000E,
    0x810C0010, 0x810C0011, 0x8110000C, 0x8110000F, 0x82200100, 0x82400101, 0x82400102, 0x82800103,
};

uint16_t word_at(const std::vector<uint8_t>& bytes, std::size_t index)
{
    // The low byte comes first, and putting the word together from bytes gives the same value on
    // any host. `index` counts words, so index 1 reads bytes 2 and 3, and both must exist.
    return static_cast<uint16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
}

TEST(PatternColour, RampsThroughTheEightColours)
{
    // With v = x + y + 4 * frame, the low 8 bits of v are the level and v / 256 is the step, whose
    // bit 0 turns on red, bit 1 green and bit 2 blue. At x = 10 and frame 200, v is 810: step 3
    // and level 810 - 768 = 42, so red and green are 42 and blue is 0.
    EXPECT_EQ(img::pattern_colour(10, 0, 0), (img::colour_sample{0, 0, 0}));
    EXPECT_EQ(img::pattern_colour(10, 0, 64), (img::colour_sample{10, 0, 0}));
    EXPECT_EQ(img::pattern_colour(10, 0, 128), (img::colour_sample{0, 10, 0}));
    EXPECT_EQ(img::pattern_colour(10, 0, 200), (img::colour_sample{42, 42, 0}));
    // Step 7 has all three channels on, yet its first pixel is black because the level there is 0;
    // white comes at level 255.
    EXPECT_EQ(img::pattern_colour(0, 0, 7 * 64), (img::colour_sample{0, 0, 0}));
    EXPECT_EQ(img::pattern_colour(255, 0, 7 * 64), (img::colour_sample{255, 255, 255}));
    // Only the low 32 bits of the frame counter count.
    EXPECT_EQ(img::pattern_mono_value(3, 4, 0x1'0000'0001ull), img::pattern_mono_value(3, 4, 1));
    // Below zero the step is negative: v = -1 gives step 0 and level 255, v = -257 step -1 (all channels).
    EXPECT_EQ(img::pattern_colour(-1, 0, 0), (img::colour_sample{0, 0, 0}));
    // The step is cut toward zero and the level is the low byte of v: -257 / 256 = -1, whose low
    // three bits are all set, and -257 & 255 = 255. Rounding down instead would give step -2, with
    // red off, and would turn v = -1 white.
    EXPECT_EQ(img::pattern_colour(-257, 0, 0), (img::colour_sample{255, 255, 255}));
}

TEST(FillTestPattern, Mono8IsTheDiagonalRampAndMovesByFourPerFrame)
{
    // Rows are written 32 levels a step: widths on either side of a step, and one past the 256-level period.
    constexpr int height = 5;
    for (const int width : {1, 31, 32, 33, 300}) {
        std::vector<uint8_t> frame(width * height);
        // Frame 70 shifts the ramp by 280, more than a whole period, so its first pixel is 280 -
        // 256 = 24.
        for (const uint64_t f : {0ull, 1ull, 70ull}) {
            // The return value is pitch times height, padding included; here the pitch equals the
            // width.
            EXPECT_EQ(img::fill_test_pattern(frame.data(), width, height, width, 0x01080001, f), width * height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(frame[y * width + x], static_cast<uint8_t>(x + y + 4 * f))
                        << x << ',' << y << " width " << width;
        }
    }
}

// Mono8 rows are written by a row of several x86 levels: every width, from every frame's first level, gives the
// same bytes at each.
TEST(FillTestPattern, Mono8IsTheSameAtEveryRowLevel)
{
    // All images go into one vector, so a single comparison covers each width and frame. The
    // widths leave different remainders of the 32-pixel step: 95 is one short of three steps, 1920
    // is exactly 60, and 1931 is 60 and 11 pixels more.
    const auto draw = [] {
        std::vector<uint8_t> bytes;
        for (const int32_t width : {1, 31, 32, 33, 95, 1920, 1931})
            for (const uint64_t frame : {0u, 77u}) {
                // A pixel that one level fails to write keeps 0xEE and so differs from the
                // baseline's, unless the ramp has that very value there.
                std::vector<uint8_t> image(static_cast<std::size_t>(width) * 3, 0xEE);
                img::fill_test_pattern(image.data(), width, 3, width, 0x01080001, frame);
                bytes.insert(bytes.end(), image.begin(), image.end());
            }
        return bytes;
    };
    EXPECT_THAT(row_levels_unlike_baseline(draw), testing::IsEmpty());
}

TEST(FillTestPattern, Bgr8AtFrame64IsPureRedBelowTheFirstStep)
{
    // The largest x + y is 199 + 1 = 200, so v = 256 + x + y stays below 512 and the whole image
    // lies in step 1, where only red is on.
    constexpr int width = 200;
    std::vector<uint8_t> frame(width * 3 * 2);
    img::fill_test_pattern(frame.data(), width, 2, width * 3, 0x02180015, 64);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < width; ++x) {
            // Three bytes a pixel in the order blue, green, red; the rows have no padding, so one
            // index runs through both.
            const auto* pixel = &frame[(y * width + x) * 3];
            ASSERT_EQ(pixel[0], 0);
            ASSERT_EQ(pixel[1], 0);
            ASSERT_EQ(pixel[2], x + y);
        }
}

TEST(FillTestPattern, YuvSamples)
{
    // Two pixels with v = 800 and 801, so R = G = 32 and 33 and B = 0. The bytes are Y, U, Y, V:
    // each pixel has its own Y, and the pair shares U and V.
    std::vector<uint8_t> yuy(4);
    img::fill_test_pattern(yuy.data(), 2, 1, 4, 0x02100032, 200);
    EXPECT_EQ(yuy, (std::vector<uint8_t>{28, 111, 29, 130}));

    // Both 4:1:1 orders at frame 200: R = G = 32..35 give Y 28, 29, 30, 30, U 111, 111, 110, 110 and
    // V 130, 130, 130, 131, so the group's U is 442 >> 2 and its V 521 >> 2.
    std::vector<uint8_t> cbyycryy(6);
    img::fill_test_pattern(cbyycryy.data(), 4, 1, 6, 0x020C003C, 200);
    EXPECT_EQ(cbyycryy, (std::vector<uint8_t>{110, 28, 29, 130, 30, 30}));
    // The same six samples in another order: U follows the first two Y and V the last two.
    std::vector<uint8_t> yyuyyv(6);
    img::fill_test_pattern(yyuyyv.data(), 4, 1, 6, 0x020C005A, 200);
    EXPECT_EQ(yyuyyv, (std::vector<uint8_t>{28, 29, 110, 30, 30, 130}));
}

TEST(FillTestPattern, BayerRG8AtFrame128ShowsGreenOnly)
{
    constexpr int width = 100, height = 4;
    std::vector<uint8_t> frame(width * height);
    img::fill_test_pattern(frame.data(), width, height, width, 0x01080009, 128);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The cell is R G over G B, so green sits where x + y is odd. v runs from 512 to 614,
            // all in step 2, where red and blue are off and their sites hold 0.
            const bool green = (x + y) % 2 == 1;
            ASSERT_EQ(frame[y * width + x], green ? x + y : 0) << x << ',' << y;
        }
}

TEST(FillTestPattern, Mono12pFillsTheLowBitsWithOnes)
{
    // The samples are 0 and 1, stored as 0x00F and 0x01F. Packed from the lowest bit up, byte 0 is
    // 0x0F, byte 1 has the first value's high nibble 0 below the second's low nibble F, and byte 2
    // is 0x01.
    std::vector<uint8_t> row(3);
    img::fill_test_pattern(row.data(), 2, 1, 3, 0x010C0047, 0);
    EXPECT_EQ(row, (std::vector<uint8_t>{0x0F, 0xF0, 0x01}));

    // In this layout the low nibbles stay 0: the values are 0x000 and 0x010, and the middle byte
    // holds both low nibbles.
    img::fill_test_pattern(row.data(), 2, 1, 3, 0x010C0006, 0); // Mono12Packed: high bytes around the nibbles
    EXPECT_EQ(row, (std::vector<uint8_t>{0x00, 0x00, 0x01}));
}

TEST(FillTestPattern, Bgra16AndAdiSamples)
{
    // Words in the order blue, green, red, alpha. Red and green are 32, stored as 32 * 256 =
    // 0x2000; alpha is full.
    std::vector<uint8_t> bgra(8);
    img::fill_test_pattern(bgra.data(), 1, 1, 8, 0x02400051, 200);
    EXPECT_EQ(word_at(bgra, 0), 0);
    EXPECT_EQ(word_at(bgra, 1), 0x2000);
    EXPECT_EQ(word_at(bgra, 2), 0x2000);
    EXPECT_EQ(word_at(bgra, 3), 0xFFFF);

    // Pixel (0, 0) at frame 200: v = 800, so 2v mod 256 = 64, blue 0, green and red 32.
    std::vector<uint8_t> adi1(4), adc1(8), adc2(16);
    img::fill_test_pattern(adi1.data(), 1, 1, 4, 0x82200100, 200);
    EXPECT_EQ(adi1, (std::vector<uint8_t>{64, 0, 32, 0}));
    img::fill_test_pattern(adc1.data(), 1, 1, 8, 0x82400102, 200);
    EXPECT_EQ(adc1, (std::vector<uint8_t>{64, 0, 32, 32, 0, 32, 32, 0}));
    // The samples of the 8-bit code above, times 256: 64 becomes 0x4000 and 32 becomes 0x2000.
    img::fill_test_pattern(adc2.data(), 1, 1, 16, 0x82800103, 200);
    EXPECT_EQ(word_at(adc2, 0), 0x4000);
    EXPECT_EQ(word_at(adc2, 3), 0x2000);
    EXPECT_EQ(word_at(adc2, 7), 0);
}

// Reads pixel x of one row back in the layout of a mono or Bayer code.
struct packed_layout
{
    uint32_t pfnc;
    // A stored value is sample * scale + offset: sample 3 with scale 16 and offset 15 is 63.
    int32_t scale;  // stored value per sample step
    int32_t offset; // bits filled below the sample
};

uint32_t unpack(const std::vector<uint8_t>& row, uint32_t pfnc, int x)
{
    // Bits 16 to 23 of a code hold its bits per pixel: 0x010A0046 has 0x0A, which is 10.
    const auto bits = (pfnc >> 16) & 0xFF;
    if (bits == 8)
        return row[x];
    if (bits == 16)
        return word_at(row, x);
    // These five 12-bit codes keep the high 8 bits of each pixel in a byte of its own, so they
    // can't be read as the running bit stream that the other 12-bit codes use.
    const bool twelve_packed = pfnc == 0x010C0006 || ((pfnc & 0xFFFF) >= 0x002A && (pfnc & 0xFFFF) <= 0x002D);
    if (twelve_packed) {
        // Two pixels share three bytes. Byte 0 has the even pixel's high bits, byte 2 the odd
        // one's, and byte 1 the low nibbles, the even pixel's in its lower half. Pixel 3 is the
        // odd one of the group that starts at byte 3.
        const auto* group = &row[x / 2 * 3];
        return x % 2 == 0 ? group[0] << 4 | (group[1] & 0xF) : group[2] << 4 | group[1] >> 4;
    }
    // Pixels follow each other from the lowest bit up. At 10 bits, pixel 3 starts at bit 30: byte
    // 3, shifted by 6, which takes 2 bits from byte 3 and 8 from byte 4.
    const auto bit = static_cast<std::size_t>(x) * bits;
    uint32_t window = 0;
    // A pixel of up to 12 bits that starts at bit 7 ends within 19 bits, so three bytes are
    // enough. The size check is for the row's last pixels, which need fewer bytes than that.
    for (std::size_t i = 0; i < 3 && bit / 8 + i < row.size(); ++i)
        window |= uint32_t{row[bit / 8 + i]} << (8 * i);
    return (window >> (bit % 8)) & ((1u << bits) - 1);
}

class StandardMonoAndBayer : public testing::TestWithParam<packed_layout>
{};

TEST_P(StandardMonoAndBayer, StoresThePatternSample)
{
    const auto [pfnc, scale, offset] = GetParam();
    constexpr int width = 64, height = 2;
    const auto fourcc = img::pfnc_to_fourcc(pfnc);
    const auto pitch = img::line_bytes(fourcc, width);
    // For a Bayer code, frame 0 is step 0 and all black, frame 70 is step 1 with red only, and
    // frame 333 starts at v = 1332 in step 5, with red and blue.
    for (const uint64_t frame : {0ull, 70ull, 333ull}) {
        std::vector<uint8_t> buffer(static_cast<std::size_t>(pitch) * height);
        img::fill_test_pattern(buffer.data(), width, height, pitch, pfnc, frame);
        for (int y = 0; y < height; ++y) {
            // A copy of the single row makes unpack's end check stop at the end of the line, not
            // somewhere in the next one.
            const std::vector<uint8_t> row(buffer.begin() + y * pitch, buffer.begin() + (y + 1) * pitch);
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(unpack(row, pfnc, x), img::pattern_sample(x, y, frame, pfnc) * scale + offset)
                    << x << ',' << y << " frame " << frame;
        }
    }
}

// A sample has 8 bits, so the scale is 2^(bits - 8): 4 at 10 bits, 16 at 12 and 256 at 16. Only
// the 12-bit codes stored as a bit stream fill the bits below the sample, hence their offset of
// 15. These are the codes of device_pixel_formats that begin with 0x01.
INSTANTIATE_TEST_SUITE_P(Codes, StandardMonoAndBayer,
                         testing::Values(packed_layout{0x01080001, 1, 0}, packed_layout{0x01080008, 1, 0},
                                         packed_layout{0x01080009, 1, 0}, packed_layout{0x0108000A, 1, 0},
                                         packed_layout{0x0108000B, 1, 0}, packed_layout{0x010A0046, 4, 0},
                                         packed_layout{0x010A0052, 4, 0}, packed_layout{0x010A0054, 4, 0},
                                         packed_layout{0x010A0056, 4, 0}, packed_layout{0x010A0058, 4, 0},
                                         packed_layout{0x010C0006, 16, 0}, packed_layout{0x010C002A, 16, 0},
                                         packed_layout{0x010C002B, 16, 0}, packed_layout{0x010C002C, 16, 0},
                                         packed_layout{0x010C002D, 16, 0}, packed_layout{0x010C0047, 16, 15},
                                         packed_layout{0x010C0053, 16, 15}, packed_layout{0x010C0055, 16, 15},
                                         packed_layout{0x010C0057, 16, 15}, packed_layout{0x010C0059, 16, 15},
                                         packed_layout{0x01100007, 256, 0}, packed_layout{0x0110002E, 256, 0},
                                         packed_layout{0x0110002F, 256, 0}, packed_layout{0x01100030, 256, 0},
                                         packed_layout{0x01100031, 256, 0}));

struct phase_case
{
    uint32_t pfnc;
    int red_x, red_y; // position of red in the 2 x 2 cell
};

class BayerPhase : public testing::TestWithParam<phase_case>
{};

TEST_P(BayerPhase, RedAndBlueSitWhereThePhaseSays)
{
    const auto [pfnc, red_x, red_y] = GetParam();
    // At frame 64 the ramp near the origin is red only, at frame 256 blue only.
    const uint64_t red_frame = 64, blue_frame = 256;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const bool red_site = x == red_x && y == red_y;
            // Blue is diagonally opposite red, so both coordinates differ from red's; the two
            // remaining sites are green and must be 0 in both frames.
            const bool blue_site = x != red_x && y != red_y;
            // The offset of 2 keeps the place in the cell and makes the level at least 4. At (0,
            // 0) the level would be 0 even where the colour is on, and the site would look dark.
            EXPECT_EQ(img::pattern_sample(x + 2, y + 2, red_frame, pfnc) != 0, red_site) << x << ',' << y;
            EXPECT_EQ(img::pattern_sample(x + 2, y + 2, blue_frame, pfnc) != 0, blue_site) << x << ',' << y;
        }
}

// One 8-bit code for each of the four places red can take.
INSTANTIATE_TEST_SUITE_P(Phases, BayerPhase,
                         testing::Values(phase_case{0x01080009, 0, 0}, phase_case{0x01080008, 1, 0},
                                         phase_case{0x0108000A, 0, 1}, phase_case{0x0108000B, 1, 1}));

TEST(PatternSample, RefusesCodesOutsideTheStandardMonoAndBayerRows)
{
    // The same function accepts a standard code, so the exceptions below come from the codes and
    // not from the other arguments.
    EXPECT_EQ(img::pattern_sample(5, 6, 0, 0x01080001), 11);
    for (const uint32_t pfnc : {0x8108000Au, 0x8108000Du, 0x02180015u, 0x02100032u, 0x01100003u, 0u})
        EXPECT_THROW(
            {
                try {
                    img::pattern_sample(0, 0, 0, pfnc);
                } catch (const std::invalid_argument& e) {
                    EXPECT_STREQ(e.what(), "Invalid argument");
                    // Passed on so that EXPECT_THROW sees the exception too; swallowed here, it
                    // would count as nothing thrown.
                    throw;
                }
            },
            std::invalid_argument)
            << std::hex << pfnc;
}

TEST(FillTestPattern, PolarizedCodesDrawLikeTheirMonoAndBayerKin)
{
    constexpr int width = 20, height = 2;
    const std::pair<uint32_t, uint32_t> kin[] = {
        {0x8108000A, 0x01080001}, {0x8108000D, 0x0108000B}, {0x810C000B, 0x010C0047}, {0x810C000E, 0x010C0053},
        {0x810C0010, 0x010C0006}, {0x810C0011, 0x010C002D}, {0x8110000C, 0x01100007}, {0x8110000F, 0x01100031},
    };
    for (const auto& [polarized, standard] : kin) {
        // Both codes of a pair have the same bits per pixel, so one pitch serves both: 20 pixels
        // at 12 bits take 30 bytes.
        const auto pitch = static_cast<int32_t>(width * ((standard >> 16) & 0xFF) / 8);
        std::vector<uint8_t> a(pitch * height), b(pitch * height);
        img::fill_test_pattern(a.data(), width, height, pitch, polarized, 9);
        img::fill_test_pattern(b.data(), width, height, pitch, standard, 9);
        EXPECT_EQ(a, b) << std::hex << polarized;
    }
}

TEST(FillTestPattern, CodesWithoutWriterAndEmptyBuffersWriteNothing)
{
    // The calls share this buffer of 16 * 4 bytes, and the one check at the end covers them all.
    std::vector<uint8_t> buffer(64, 0xEE);
    EXPECT_EQ(img::fill_test_pattern(buffer.data(), 8, 4, 16, 0x01100003, 0), 0); // Mono10
    EXPECT_EQ(img::fill_test_pattern(buffer.data(), 8, 4, 16, 0x02100043, 0), 0); // UYVY
    EXPECT_EQ(img::fill_test_pattern(buffer.data(), 8, 4, 0, 0x01080001, 0), 0);
    EXPECT_EQ(img::fill_test_pattern(buffer.data(), 8, 0, 16, 0x01080001, 0), 0);
    // With a negative pitch, later rows would start in front of the buffer, so the call must
    // return before it writes a row.
    EXPECT_EQ(img::fill_test_pattern(buffer.data(), 8, 4, -16, 0x01080001, 0), 0);
    EXPECT_EQ(img::fill_test_pattern(nullptr, 8, 4, 16, 0x01080001, 0), 0);
    EXPECT_TRUE(std::ranges::all_of(buffer, [](uint8_t b) { return b == 0xEE; }));
}

TEST(FillTestPattern, PartialPackedGroupStaysInsideTheLine)
{
    // Mono10p at width 641 has 801 bytes per line; pixel 640 keeps its low 8 bits in the last byte.
    constexpr int width = 641, height = 3, pitch = 801;
    std::vector<uint8_t> buffer(pitch * height + 8, 0xEE);
    EXPECT_EQ(img::fill_test_pattern(buffer.data(), width, height, pitch, 0x010A0046, 0), pitch * height);
    // Pixel 640 starts at bit 6400, which is byte 800. In row 0 its level is 640 mod 256 = 128,
    // stored as 128 * 4 = 512, whose low byte is 0; in row 1 it is 129 * 4 = 516, with low byte 4.
    for (int y = 0; y < height; ++y)
        EXPECT_EQ(buffer[y * pitch + 800], static_cast<uint8_t>(((640 + y) % 256) * 4)) << y;
    // The pixel's top two bits would belong to byte 801 of the line, which in the last row is the
    // first of these guard bytes.
    EXPECT_TRUE(std::all_of(buffer.end() - 8, buffer.end(), [](uint8_t b) { return b == 0xEE; }));
}

TEST(FillTestPatternPfnc, DrawsIntoTheDescriptorsFirstPlane)
{
    const img::img_type type{make_fourcc("YUY2"), 4, 2};
    std::vector<uint8_t> via_descriptor(type.size), direct(type.size);
    // The descriptor is built on via_descriptor's memory, so the pattern must arrive there. The
    // direct call needs the pitch spelled out: 4 pixels of 2 bytes are 8.
    EXPECT_EQ(img::fill_test_pattern_pfnc(img::allocate_image(type, via_descriptor.data()), 200), type.size);
    img::fill_test_pattern(direct.data(), 4, 2, 8, 0x02100032, 200);
    EXPECT_EQ(via_descriptor, direct);

    // A FourCC in which no pattern can be drawn gives 0, like a code without a writer.
    std::vector<uint8_t> unmapped(16, 0xEE);
    EXPECT_EQ(img::fill_test_pattern_pfnc(img::allocate_image({make_fourcc("YU8p"), 4, 1}, unmapped.data()), 0), 0);
}

// Every device format at odd widths: all line bytes written, padding and guards untouched, no byte past the buffer.
class EveryDeviceFormat : public testing::TestWithParam<uint32_t>
{};

TEST_P(EveryDeviceFormat, FillsOddWidthsWithoutOverrun)
{
    const uint32_t pfnc = GetParam();
    const auto fourcc = img::pfnc_to_fourcc(pfnc);
    ASSERT_NE(fourcc, 0u);
    constexpr int height = 3;
    constexpr std::size_t guard = 32;
    for (const int width : {1, 3, 5, 7, 641, 643}) {
        // Odd widths end inside a packed group: 641 pixels of 12 bits are 961.5 bytes, of which
        // the line counts 961.
        const int line = img::line_bytes(fourcc, width);
        for (const int pitch : {line, line + 5}) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << pfnc << std::dec << " width " << width << " pitch " << pitch);
            const std::size_t size = static_cast<std::size_t>(pitch) * height;
            std::array<std::vector<uint8_t>, 2> runs;
            // A byte the writer sets is the same in both runs, while one it skips stays 0x00 in
            // the first and 0xFF in the second. With a single prefill, a skipped byte could pass
            // for a pattern byte of that value.
            for (const uint8_t prefill : {uint8_t{0x00}, uint8_t{0xFF}}) {
                std::vector<uint8_t> buffer(guard + size + guard, prefill);
                ASSERT_EQ(img::fill_test_pattern(buffer.data() + guard, width, height, pitch, pfnc, 5),
                          int64_t{pitch} * height);
                ASSERT_TRUE(
                    std::all_of(buffer.begin(), buffer.begin() + guard, [&](uint8_t b) { return b == prefill; }));
                ASSERT_TRUE(std::all_of(buffer.end() - guard, buffer.end(), [&](uint8_t b) { return b == prefill; }));
                for (int y = 0; y < height; ++y) {
                    const auto row = buffer.begin() + guard + y * pitch;
                    ASSERT_TRUE(std::all_of(row + line, row + pitch, [&](uint8_t b) { return b == prefill; })) << y;
                }
                // Kept for the comparison after both runs; the index follows the prefill, and the
                // buffer is not used again here.
                runs[prefill == 0 ? 0 : 1] = std::move(buffer);
            }
            // Every line byte was written, whatever the buffer held before.
            for (int y = 0; y < height; ++y) {
                const auto offset = guard + static_cast<std::size_t>(y) * pitch;
                ASSERT_TRUE(
                    std::equal(runs[0].begin() + offset, runs[0].begin() + offset + line, runs[1].begin() + offset))
                    << y;
            }

            // An allocation of exactly the image lets the address sanitizer see any stray byte.
            auto exact = std::make_unique<uint8_t[]>(size);
            img::fill_test_pattern(exact.get(), width, height, pitch, pfnc, 7);
        }
        // A pitch shorter than the line still keeps every row inside the buffer.
        const int short_pitch = std::max(1, line - 3);
        // No expectation follows, as an overrun shows only under the address sanitizer: the
        // allocation is exactly the rows at this pitch, so a last row written at full length would
        // run up to 3 bytes past its end.
        auto exact = std::make_unique<uint8_t[]>(static_cast<std::size_t>(short_pitch) * height);
        img::fill_test_pattern(exact.get(), width, height, short_pitch, pfnc, 7);
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, EveryDeviceFormat, testing::ValuesIn(device_pixel_formats), [](const auto& info) {
    char name[16];
    // Test names may hold only letters, digits and underscores. "0x" and eight digits meet that
    // and fit the 16 characters with the terminator.
    std::snprintf(name, sizeof name, "0x%08X", info.param);
    return std::string{name};
});

TEST(EveryDeviceFormat, LineBytesOfTheFourCCMatchTheCode)
{
    // The division cuts off a part of a byte, and line_bytes must do the same: 641 pixels of 10
    // bits are 801.25 bytes and count as 801.
    for (const auto pfnc : device_pixel_formats)
        EXPECT_EQ(img::line_bytes(img::pfnc_to_fourcc(pfnc), 641), 641 * ((pfnc >> 16) & 0xFF) / 8) << std::hex << pfnc;
}

// The writers' output, byte for byte, as hashes of a table of shapes and frames: any rewrite must keep every byte,
// padding included.

struct shape
{
    int32_t width, height, pitch_extra; // a negative extra makes the pitch shorter than the line
};

// The extra is added to each format's own line length, so {7, 3, 5} is a pitch of 12 at 8 bits per
// pixel and of 10 + 5 = 15 at 12.
constexpr std::array<shape, 10> shapes{{
    {1, 1, 0}, {7, 3, 5}, {255, 2, 0}, {257, 3, 3}, {641, 3, 0},
    {643, 5, 7}, {2049, 2, 1}, {4101, 2, 0}, {9, 2, -3}, {640, 4, -5},
}};

// Around the colour steps, rows that cross zero or wrap past the largest position, and counters past 32 bits.
constexpr std::array<uint64_t, 10> frames{
    0, 1, 63, 200, 511, 0x1FFFFFE7, 0x3FFFFFE7, 0xFFFFFFFFull, 0x1'2345'6789ull, 0xFFFF'FFFF'FFFF'FF00ull,
};

uint64_t hash_of_format(uint32_t pfnc)
{
    const auto bits = static_cast<int32_t>((pfnc >> 16) & 0xFF);
    std::string output;
    for (const auto& [width, height, extra] : shapes) {
        // A pitch of 0 or less would draw nothing, and the hash would then say nothing about that
        // shape.
        const int32_t pitch = std::max(1, width * bits / 8 + extra);
        for (const auto frame : frames) {
            // Padding keeps this value and goes into the hash, so another prefill would change
            // every golden hash, as would a new shape or frame or another order of them.
            std::vector<uint8_t> buffer(static_cast<std::size_t>(pitch) * height, 0xA5);
            img::fill_test_pattern(buffer.data(), width, height, pitch, pfnc, frame);
            output.append(buffer.begin(), buffer.end());
        }
    }
    // One hash stands for 100 images, 10 shapes at 10 frames each. A mismatch names the format but
    // not the shape or frame that differs.
    return genicam_gen::fnv1a_64(output);
}

struct format_hash
{
    uint32_t pfnc;
    // Codes that draw the same bytes have the same hash: 0x8108000A has that of 0x01080001.
    uint64_t hash;
};

class GoldenOutput : public testing::TestWithParam<format_hash>
{};

TEST_P(GoldenOutput, EveryByteStaysAsItWas)
{
    const auto [pfnc, hash] = GetParam();
    EXPECT_EQ(hash_of_format(pfnc), hash) << std::hex << "0x" << pfnc;
}

// Taken from the byte-at-a-time writers.
constexpr std::array<format_hash, 44> golden_hashes{{
    {0x01080001, 0xA477005816D120E7ull},
    {0x01080008, 0x8445447137104DF9ull},
    {0x01080009, 0x4F6B5259C40EC7DEull},
    {0x0108000A, 0xF6419A835D4713ECull},
    {0x0108000B, 0x929EF2971E34CCB2ull},
    {0x010A0046, 0x190031C737337EFEull},
    {0x010A0052, 0xF0E09B4D8669B551ull},
    {0x010A0054, 0x8720CDA819150FD2ull},
    {0x010A0056, 0x3BCBE5771F183944ull},
    {0x010A0058, 0xFA8BAA1C1FE8A7C4ull},
    {0x010C0006, 0x3A10F928D3DE8601ull},
    {0x010C002A, 0x3A68DD497423468Cull},
    {0x010C002B, 0xAB78A04BC6D0A251ull},
    {0x010C002C, 0x92E357DD40752ED5ull},
    {0x010C002D, 0xE024ED152DEC5C49ull},
    {0x010C0047, 0x4E066080A3FCA4C0ull},
    {0x010C0053, 0x6E2B6002A80FB3B0ull},
    {0x010C0055, 0x13B97B26DC74A68Bull},
    {0x010C0057, 0x7F6FEA2001A946B7ull},
    {0x010C0059, 0x8C8D305B05CD35B9ull},
    {0x01100007, 0xA34E35B1ADC86BF7ull},
    {0x0110002E, 0x5A2A75FD8858FFACull},
    {0x0110002F, 0xE5EC006BE97D9647ull},
    {0x01100030, 0x752265A3F08B6023ull},
    {0x01100031, 0x16D8FA3C80DBFA53ull},
    {0x020C003C, 0xEC309947D8DEC5C1ull},
    {0x020C005A, 0xCAA9981A41EC941Eull},
    {0x02100032, 0xC47EB4F9E96076FAull},
    {0x0210003B, 0xC47EB4F9E96076FAull},
    {0x02180015, 0xDF5B4E187F822C99ull},
    {0x02200017, 0xC823BDEAB17798F0ull},
    {0x02400051, 0x52129B7D8E62DF3Bull},
    {0x8108000A, 0xA477005816D120E7ull},
    {0x8108000D, 0x929EF2971E34CCB2ull},
    {0x810C000B, 0x4E066080A3FCA4C0ull},
    {0x810C000E, 0x6E2B6002A80FB3B0ull},
    {0x810C0010, 0x3A10F928D3DE8601ull},
    {0x810C0011, 0xE024ED152DEC5C49ull},
    {0x8110000C, 0xA34E35B1ADC86BF7ull},
    {0x8110000F, 0x16D8FA3C80DBFA53ull},
    {0x82200100, 0x2B49885EE37C7999ull},
    {0x82400101, 0xC4A5383513DD21BAull},
    {0x82400102, 0x7281E7E7B87FB833ull},
    {0x82800103, 0xF072F9926FF2596Aull},
}};

INSTANTIATE_TEST_SUITE_P(Codes, GoldenOutput, testing::ValuesIn(golden_hashes), [](const auto& info) {
    char name[16];
    std::snprintf(name, sizeof name, "0x%08X", info.param.pfnc);
    return std::string{name};
});

TEST(GoldenOutput, CoversEveryDeviceFormat)
{
    // The parameterized test runs over golden_hashes alone, so a device code without a row there
    // would go unchecked in silence; this search makes it fail.
    for (const auto pfnc : device_pixel_formats)
        EXPECT_TRUE(std::ranges::any_of(golden_hashes, [pfnc](const format_hash& g) { return g.pfnc == pfnc; }))
            << std::hex << pfnc;
}

} // namespace
