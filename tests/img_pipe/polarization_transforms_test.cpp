/*
 * Checks how polarized sensor images, whose 2x2 cells hold one sample per filter angle, are turned
 * into angle, degree and intensity images, raw copies and viewable pictures. A test builds its
 * source from a cell pattern, sends it through transform_pipe on the fixture's state and compares
 * the destination with worked values, with the same steps done one by one, or with a second
 * conversion that must agree. The failure tests expect two things together: a false return and a
 * destination whose bytes did not change. Options, backend tables and counters live in the shared
 * state, so the order of calls within a test matters.
 */
#include "test_images.h"

#include <img_pipe/cpu_features.h>
#include <img_pipe/image_functions.h>
#include <img_pipe/transform_pipe.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace img_pipe;

// The samples of one 2x2 cell: top-left 90, top-right 45, bottom-left 135, bottom-right 0 degrees.
struct cell
{
    // Aggregate initialization follows this order, so {0, 100, 100, 200} means 0 at 90 degrees,
    // 100 at both 45 and 135, and 200 at 0 degrees.
    int i90, i45, i135, i0;
};

using cell_pattern = std::function<cell(int32_t cx, int32_t cy)>;

// The pattern ignores its coordinates, so the image has no edges and a demosaic has nothing to
// interpolate but rounding.
cell_pattern uniform(cell c)
{
    // Captured by value, because the returned function outlives the parameter c.
    return [c](int32_t, int32_t) { return c; };
}

// Cells that differ from one another, so that a mixed-up cell, row or plane shows.
cell varied(int32_t cx, int32_t cy)
{
    // The remainders keep samples in 0 to 255 for the non-negative coordinates used here, so they
    // fit a byte before scaling. Cell (0, 0) is {0, 40, 7, 200} and its right neighbour (1, 0) is
    // {37, 45, 98, 213}.
    return {(cx * 37 + cy * 11) % 256, (cx * 5 + cy * 71 + 40) % 256, (cx * 91 + cy * 3 + 7) % 256,
            (cx * 13 + cy * 29 + 200) % 256};
}

// Takes pixel coordinates, not cell coordinates: only their parity counts. Pixel (3, 2) has an odd
// column and an even row, so it reads i45 of whichever cell the caller looked up.
int sample_of(const cell& c, int32_t x, int32_t y)
{
    return y % 2 == 0 ? (x % 2 == 0 ? c.i90 : c.i45) : (x % 2 == 0 ? c.i135 : c.i0);
}

// An 8-bit ("P180", "P280") or 16-bit ("P116", "P216") polarized image; 16-bit samples are the cell's values
// times `scale`.
void fill_cells(owned_image& image, const cell_pattern& pattern, int scale = 1)
{
    // The sample width comes from the format, so one function serves both depths. Packed 12-bit
    // images need fill_packed12 instead.
    const bool deep = img::bits_per_pixel(image.desc.fourcc) == 16;
    for (int32_t y = 0; y < image.desc.height; ++y)
        for (int32_t x = 0; x < image.desc.width; ++x) {
            // Halving the pixel coordinates gives the cell, so the pattern is asked four times per
            // cell and must answer the same each time. A scale of 256 takes the largest sample,
            // 255, to 65280, which still fits a 16-bit word.
            const int v = sample_of(pattern(x / 2, y / 2), x, y) * scale;
            // y is widened before the multiplication, so the row offset is not worked out in 32
            // bits.
            uint8_t* row = image.desc.planes[0].data + static_cast<ptrdiff_t>(y) * image.desc.planes[0].pitch;
            if (deep) {
                // Written through memcpy because row is a byte pointer and need not be aligned for
                // 16-bit access.
                const auto word = static_cast<uint16_t>(v);
                std::memcpy(row + 2 * x, &word, 2);
            } else {
                row[x] = static_cast<uint8_t>(v);
            }
        }
}

// 12-bit samples two pixels in three bytes: high bytes first and last, the low nibbles between them.
void fill_packed12(owned_image& image, const cell_pattern& pattern, int scale)
{
    // Samples are written in pairs, so the width has to be even. With a scale of 16 the largest
    // sample becomes 255 x 16 = 4080, inside the 12-bit range up to 4095.
    for (int32_t y = 0; y < image.desc.height; ++y) {
        uint8_t* row = image.desc.planes[0].data + static_cast<ptrdiff_t>(y) * image.desc.planes[0].pitch;
        for (int32_t x = 0; x < image.desc.width; x += 2) {
            // x is even, so pixels x and x + 1 lie in the same cell and one lookup position serves
            // both.
            const int v0 = sample_of(pattern(x / 2, y / 2), x, y) * scale;
            const int v1 = sample_of(pattern(x / 2, y / 2), x + 1, y) * scale;
            row[x / 2 * 3] = static_cast<uint8_t>(v0 >> 4);
            // The first pixel's low nibble goes into the low half of the middle byte, the second's
            // into the high half. Samples 0xABC and 0x123 become the bytes AB, 3C, 12.
            row[x / 2 * 3 + 1] = static_cast<uint8_t>((v0 & 15) | (v1 & 15) << 4);
            row[x / 2 * 3 + 2] = static_cast<uint8_t>(v1 >> 4);
        }
    }
}

// Gives each test a state of its own, so options, edited backend tables and counters do not carry
// over from one test to the next.
class PolarizationTransforms : public testing::Test
{
protected:
    transform_state_ptr state = create_transform_state({1, nullptr, false});
    // Filled by the pipe calls because transform_pipe asks for it; the tests here do not read it.
    tonemapping_result result;

    // Some tests call functions:: directly, and those calls take no options, so the state has to
    // have its options applied beforehand. Calls through transform_pipe bring theirs in the
    // parameters.
    void SetUp() override { apply_transform_options(*state, {}); }

    // Sets only the mode, the options and copy_if_no_transform; the remaining parameters keep
    // their defaults. The returned bool is the pipe's own, so failure tests can assert on it.
    bool transform(const img::img_descriptor& dst, const img::img_descriptor& src, int32_t mode = 0,
                   const transform_options& options = {})
    {
        transform_pipe_params params;
        params.copy_if_no_transform = false;
        params.polarization_mode = mode;
        params.options = options;
        return transform_pipe(*state, dst, src, params, result);
    }

    // Shorthand for whole images with default options; a test that picks a backend calls the
    // descriptor overload.
    bool transform(owned_image& dst, const owned_image& src, int32_t mode = 0)
    {
        return transform(dst.desc, src.desc, mode);
    }

    // The pixel of a 4-byte-per-pixel destination.
    static std::array<int, 4> pixel4(const owned_image& image, int32_t x, int32_t y)
    {
        const uint8_t* p = image.desc.planes[0].data + static_cast<ptrdiff_t>(y) * image.desc.planes[0].pitch + 4 * x;
        return {p[0], p[1], p[2], p[3]};
    }

    // Every pixel of a 4-byte-per-pixel image the given one, each byte within the tolerance.
    static void expect_every_pixel(const owned_image& image, std::array<int, 4> expected, const std::string& what,
                                   int tolerance = 0)
    {
        // An ASSERT leaves only this function, so a mismatch reports its first pixel and byte
        // while the calling test goes on. The tolerance covers the fourth byte as well.
        for (int32_t y = 0; y < image.desc.height; ++y)
            for (int32_t x = 0; x < image.desc.width; ++x) {
                const auto at = pixel4(image, x, y);
                for (size_t i = 0; i < 4; ++i)
                    ASSERT_NEAR(at[i], expected[i], tolerance) << what << " at " << x << "," << y << " byte " << i;
            }
    }
};

TEST_F(PolarizationTransforms, AdiOfTheCellExamples)
{
    // Four cells across and two down, with the pattern depending on the column alone, so both
    // destination rows must show the same four pixels.
    owned_image src("P180", 8, 4);
    fill_cells(src, [](int32_t cx, int32_t) {
        constexpr cell cells[] = {{0, 0, 0, 0}, {0, 100, 100, 200}, {200, 100, 100, 0}, {1, 2, 3, 4}};
        return cells[cx];
    });
    owned_image adi("ADI1", 4, 2);
    ASSERT_TRUE(transform(adi, src));
    // The third byte is the mean of the four samples: (0 + 100 + 100 + 200) / 4 = 100, and (1 + 2
    // + 3 + 4) / 4 = 2.5 comes out as 3. The second and third cells swap their 90 and 0 degree
    // samples, which changes the angle byte from 128 to 255 but neither degree nor intensity.
    const std::array<int, 4> expected[] = {{128, 0, 0, 0}, {128, 179, 100, 0}, {255, 179, 100, 0}, {115, 102, 3, 0}};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(pixel4(adi, x, y), expected[x]) << x << "," << y;

    // One cell is enough to check the 16-bit scale: the intensity word stays in sample units, (0 +
    // 1000 + 0 + 1000) / 4 = 500, while the degree reaches the full 65535.
    owned_image deep("P116", 2, 2);
    fill_cells(deep, uniform({0, 1000, 0, 1000}));
    owned_image adi16("ADI2", 1, 1);
    ASSERT_TRUE(transform(adi16, deep));
    uint16_t words[4];
    std::memcpy(words, adi16.bytes.data(), sizeof words);
    EXPECT_EQ(std::vector<uint16_t>(words, words + 4), (std::vector<uint16_t>{40960, 65535, 500, 0}));
}

TEST_F(PolarizationTransforms, RawTargetsCopyOrUnpack)
{
    owned_image p180("P180", 8, 4, 3);
    owned_image raw8("RAW1", 8, 4, 50);
    ASSERT_TRUE(transform(raw8, p180));
    EXPECT_EQ(raw8.bytes, p180.bytes);

    owned_image p116("P116", 4, 2, 9);
    owned_image raw16("RAW2", 4, 2, 60);
    ASSERT_TRUE(transform(raw16, p116));
    EXPECT_EQ(raw16.bytes, p116.bytes);

    // Twelve-bit samples come out as 16-bit words with the value at the top.
    owned_image packed("P1CP", 4, 2);
    // The packed samples are the pattern times 16 and the expected words the pattern times 256:
    // moving a 12-bit value to the top of a word multiplies it by another 16. A sample of 200 is
    // packed as 3200 and must come out as 51200.
    fill_packed12(packed, varied, 16);
    owned_image words("RAW2", 4, 2);
    owned_image expected("P116", 4, 2);
    fill_cells(expected, varied, 256);
    ASSERT_TRUE(transform(words, packed));
    EXPECT_EQ(words.bytes, expected.bytes);
}

// The raw targets keep the sensor's samples row for row, whatever the pitch of either image; images of other
// dimensions are left as they were.
TEST_F(PolarizationTransforms, RawCopiesFollowEachImagesPitch)
{
    struct layout
    {
        int32_t padding;
        bool bottom_up;
    };
    // Four layouts on either side and four format pairs make 64 copies, so padding and row
    // direction also differ between source and destination.
    const layout layouts[] = {{0, false}, {5, false}, {0, true}, {12, true}};
    const std::pair<const char*, const char*> pairs[] = {
        {"P180", "RAW1"}, {"P280", "RAW1"}, {"P116", "RAW2"}, {"P216", "RAW2"}};
    for (const auto& [sensor, raw] : pairs)
        for (const auto& from : layouts)
            for (const auto& to : layouts) {
                SCOPED_TRACE(std::string(sensor) + " pitch +" + std::to_string(from.padding) +
                             (from.bottom_up ? " bottom-up" : "") + " to +" + std::to_string(to.padding) +
                             (to.bottom_up ? " bottom-up" : ""));
                const pitched_image src(sensor, 6, 16, from.padding, from.bottom_up, 3);
                pitched_image dst(raw, 6, 16, to.padding, to.bottom_up, 200);
                // Taken before the call so that a copy of whole pitches, padding included, shows
                // up even when the rows themselves are right.
                const auto padding_before = dst.padding();
                transform_pipe_params params;
                ASSERT_TRUE(transform_pipe(*state, dst.desc, src.desc, params, result));
                for (int32_t y = 0; y < 16; ++y)
                    ASSERT_EQ(dst.row(y), src.row(y)) << "row " << y;
                EXPECT_EQ(dst.padding(), padding_before);
            }

    const pitched_image src("P180", 8, 4, 0, false, 3);
    // Each differs from the 8 x 4 source in one dimension only, so the height check and the width
    // check are tested separately.
    pitched_image shorter("RAW1", 8, 2, 0, false, 9), narrower("RAW1", 4, 4, 0, false, 9);
    for (auto* dst : {&shorter, &narrower}) {
        const auto before = dst->buffer;
        transform_pipe_params params;
        EXPECT_FALSE(transform_pipe(*state, dst->desc, src.desc, params, result));
        EXPECT_EQ(dst->buffer, before) << dst->desc.width << "x" << dst->desc.height;
    }
}

// Modes 2 to 4 need the backends' visualization. Without it the call fails and the destination keeps what it held,
// not a temporary nothing wrote. With the NEON backend alone, mode 4 already stops at its ADI conversion, and fails
// as well.
TEST_F(PolarizationTransforms, AVisualizationWithoutItsKernelFailsAndLeavesTheDestination)
{
    for (const auto* sensor : {"P180", "P280"}) {
        owned_image src(sensor, 32, 16);
        fill_cells(src, uniform({0, 100, 100, 200}));
        for (const int32_t mode : {2, 3, 4}) {
            SCOPED_TRACE(std::string(sensor) + " mode " + std::to_string(mode));
            transform_pipe_params params;
            params.polarization_mode = mode;
            owned_image dst("BGR4", 16, 8, 77);
            // A successful call first, so that the scratch memory holds a plausible picture. If a
            // later failing call copied its temporary out, the untouched image would change.
            ASSERT_TRUE(transform_pipe(*state, dst.desc, src.desc, params, result)); // leaves pixels in scratch
            owned_image untouched("BGR4", 16, 8, 77);
            const auto before = untouched.bytes;

            params.options = {8, 0};
            EXPECT_FALSE(transform_pipe(*state, untouched.desc, src.desc, params, result));
            EXPECT_EQ(untouched.bytes, before);

            // Both backends, the visualization slot emptied in the state's copies of their tables.
            params.options = {};
            // Runs once more with default options, after the call above used others, so that the
            // tables edited next are those of the full backend set. The loop dereferences
            // state->backends, which therefore has to be filled by then.
            ASSERT_TRUE(transform_pipe(*state, dst.desc, src.desc, params, result));
            for (auto& backend : *state->backends)
                backend.find_pol_fmt_to_visualization = nullptr;
            // Same options as the call before, so the edited tables stay in use and the only
            // difference is the emptied slot.
            EXPECT_FALSE(transform_pipe(*state, untouched.desc, src.desc, params, result));
            EXPECT_EQ(untouched.bytes, before);
            // Drops the edited tables. The next round begins with a call that must succeed, which
            // it could not do with the slot still empty.
            state->backends.reset();
        }
    }
}

// The NEON backend has no polarization kernels; the portable backend serves them. With the NEON backend alone a
// polarized pair finds no kernel for its half-size split, and the call fails with the destination as it was, in
// every mode. Only a colour sensor's text box (modes 5 and above) and the raw targets need none.
TEST_F(PolarizationTransforms, WithoutAPolarizationKernelTheCallFailsAndLeavesTheDestination)
{
    struct pair_case
    {
        const char* sensor;
        const char* target;
    };
    // Mono and colour sensors in 8-bit, 16-bit and packed 12-bit form, each with targets at half
    // the source's width and height.
    const pair_case cases[] = {{"P180", "ADI1"}, {"P180", "PPM1"}, {"P116", "ADI2"}, {"P1CP", "PPM2"},
                               {"P280", "ADC1"}, {"P280", "PPB1"}, {"P2Cp", "ADC2"}, {"P216", "PPB2"}};
    const transform_options neon_alone{cpu_armv8_neon_a64, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sensor) + " to " + c.target);
        const owned_image src(c.sensor, 64, 32, 3);
        owned_image dst(c.target, 32, 16, 77);
        const auto before = dst.bytes;
        EXPECT_FALSE(transform(dst.desc, src.desc, 0, neon_alone));
        EXPECT_EQ(dst.bytes, before);
    }
    for (const auto* sensor : {"P180", "P280"}) {
        owned_image src(sensor, 64, 32);
        fill_cells(src, varied);
        for (const int32_t mode : {-1, 0, 1, 2, 3, 4, 5, 6, 7}) {
            SCOPED_TRACE(std::string(sensor) + " mode " + std::to_string(mode));
            owned_image dst("BGR4", 32, 16, 77);
            const auto before = dst.bytes;
            // The second character tells the colour sensor "P280" from the mono "P180". In mode 5
            // the first is expected to succeed and the second to fail.
            const bool text_box = sensor[1] == '2' && mode >= 5;
            EXPECT_EQ(transform(dst.desc, src.desc, mode, neon_alone), text_box);
            // Ties the return value to the pixels: a failing call must leave every byte, and the
            // text box must change at least one.
            EXPECT_EQ(dst.bytes == before, !text_box);
        }
    }
    // One pair is a plain copy and the other unpacks 12-bit samples, the two ways in which a raw
    // target is filled. The portable result serves as the reference.
    const std::pair<const char*, const char*> raw_pairs[] = {{"P180", "RAW1"}, {"P1CP", "RAW2"}};
    for (const auto& [sensor, raw] : raw_pairs) {
        const owned_image src(sensor, 64, 32, 3);
        owned_image portable(raw, 64, 32, 1), neon(raw, 64, 32, 2);
        ASSERT_TRUE(transform(portable.desc, src.desc, 0, {cpu_portable, 0}));
        EXPECT_TRUE(transform(neon.desc, src.desc, 0, neon_alone)) << sensor;
        EXPECT_EQ(neon.bytes, portable.bytes) << sensor;
    }
}

// A bottom-up or padded source or destination gives the rows that plain images give, for every half-size pair and
// every visualization mode; the padding between the rows stays as it was.
TEST_F(PolarizationTransforms, BottomUpAndPaddedImagesGiveTheRowsOfPlainOnes)
{
    struct pair_case
    {
        const char* sensor;
        const char* target;
    };
    const pair_case cases[] = {
        {"P180", "BGR4"}, {"P180", "ADI1"}, {"P180", "PPM1"}, {"P116", "ADI2"}, {"P116", "PPM2"}, {"P1CP", "ADI2"},
        {"P1CP", "PPM2"}, {"P1Cp", "ADI2"}, {"P1Cp", "PPM2"}, {"P280", "BGR4"}, {"P280", "ADC1"}, {"P280", "PPB1"},
        {"P216", "ADC2"}, {"P216", "PPB2"}, {"P2CP", "ADC2"}, {"P2CP", "PPB2"}, {"P2Cp", "ADC2"}, {"P2Cp", "PPB2"}};
    struct layout
    {
        int32_t padding;
        bool bottom_up;
    };
    // The source bottom-up, the destination bottom-up, both bottom-up and padded.
    const std::pair<layout, layout> layouts[] = {
        {{0, true}, {0, false}}, {{0, false}, {0, true}}, {{4, true}, {8, true}}};
    for (const auto& c : cases) {
        const bool visualization = std::string_view(c.target) == "BGR4";
        // The mode is varied only for the BGR4 targets; the other pairs run once. That makes 2 x 6
        // + 16 = 28 conversions, each repeated in three layouts.
        for (const int32_t mode : visualization ? std::vector{0, 1, 2, 3, 4, 5} : std::vector{0}) {
            SCOPED_TRACE(std::string(c.sensor) + " to " + c.target + " mode " + std::to_string(mode));
            const pitched_image plain_src(c.sensor, 32, 16, 0, false, 3);
            pitched_image plain_dst(c.target, 16, 8, 0, false, 77);
            const pitched_image unwritten(c.target, 16, 8, 0, false, 77);
            ASSERT_TRUE(transform(plain_dst.desc, plain_src.desc, mode));
            // Without this check a call that wrote nothing would pass the row comparisons below,
            // since its destination would equal the equally built ones.
            ASSERT_NE(plain_dst.buffer, unwritten.buffer);
            for (const auto& [from, to] : layouts) {
                SCOPED_TRACE("source pitch +" + std::to_string(from.padding) + (from.bottom_up ? " bottom-up" : "") +
                             ", destination pitch +" + std::to_string(to.padding) +
                             (to.bottom_up ? " bottom-up" : ""));
                pitched_image src(c.sensor, 32, 16, from.padding, from.bottom_up, 0);
                // Copies row by row in picture order, so the source shows the same picture as the
                // plain one although its memory layout differs.
                for (int32_t y = 0; y < 16; ++y)
                    src.set_row(y, plain_src.row(y));
                pitched_image dst(c.target, 16, 8, to.padding, to.bottom_up, 77);
                const auto padding_before = dst.padding();
                EXPECT_TRUE(transform(dst.desc, src.desc, mode));
                // Rows are compared in picture order too, so a flipped result fails even when it
                // holds the right set of rows.
                for (int32_t y = 0; y < 8; ++y)
                    ASSERT_EQ(dst.row(y), plain_dst.row(y)) << "row " << y;
                EXPECT_EQ(dst.padding(), padding_before);
            }
        }
    }
}

TEST_F(PolarizationTransforms, PackedSourcesConvertAsTheirUnpackedSamples)
{
    struct packed_case
    {
        const char* packed;
        const char* deep;
        const char* target;
        int32_t target_bytes_per_pixel;
    };
    constexpr packed_case cases[] = {
        {"P1CP", "P116", "ADI2", 8}, {"P1CP", "P116", "PPM2", 8}, {"P2CP", "P216", "ADC2", 16},
        {"P2CP", "P216", "PPB2", 8}, {"P1Cp", "P116", "ADI2", 8}, {"P2Cp", "P216", "ADC2", 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.packed) + " to " + c.target);
        owned_image packed(c.packed, 32, 16);
        // The comparison is case-sensitive: "CP" and "Cp" name two different byte orders of the
        // same 12-bit samples.
        if (std::string_view(c.packed).ends_with("CP")) {
            fill_packed12(packed, varied, 16);
        } else {
            // Least significant bits first: pixel 0 in bits 0-11, pixel 1 in bits 12-23 of each three bytes.
            for (int32_t y = 0; y < 16; ++y)
                for (int32_t x = 0; x < 32; x += 2) {
                    const uint32_t v0 = static_cast<uint32_t>(sample_of(varied(x / 2, y / 2), x, y)) * 16;
                    const uint32_t v1 = static_cast<uint32_t>(sample_of(varied(x / 2, y / 2), x + 1, y)) * 16;
                    // With samples 0xABC and 0x123 the group is 0x123ABC, stored as BC, 3A, 12,
                    // where the other packing gives AB, 3C, 12.
                    const uint32_t group = v0 | v1 << 12;
                    uint8_t* p = packed.desc.planes[0].data + y * packed.desc.planes[0].pitch + x / 2 * 3;
                    p[0] = static_cast<uint8_t>(group), p[1] = static_cast<uint8_t>(group >> 8);
                    p[2] = static_cast<uint8_t>(group >> 16);
                }
        }
        owned_image deep(c.deep, 32, 16);
        // The reference holds the same samples as 16-bit words: 12-bit values of pattern x 16,
        // moved up by four bits, are pattern x 256.
        fill_cells(deep, varied, 256);
        owned_image from_packed(c.target, 16, 8, 1), from_deep(c.target, 16, 8, 2);
        ASSERT_TRUE(transform(from_packed, packed) && transform(from_deep, deep));
        EXPECT_EQ(from_packed.bytes, from_deep.bytes);
        // Two blank images would also be equal, so the result must hold at least one nonzero byte.
        EXPECT_TRUE(std::ranges::any_of(from_deep.bytes, [](uint8_t b) { return b != 0; }));
    }
}

TEST_F(PolarizationTransforms, ColourAdiHoldsTheAngleAndTheDemosaicedDegreeAndIntensity)
{
    // Uniform planes demosaic to grey, give or take the demosaic's rounding: degree 179 and intensity 100.
    owned_image src("P280", 32, 16);
    fill_cells(src, uniform({0, 100, 100, 200}));
    owned_image adc("ADC1", 16, 8);
    ASSERT_TRUE(transform(adc, src));
    // The eight bytes are the angle, three degree channels, three intensity channels and a zero.
    const int expected_pixel[8] = {128, 179, 179, 179, 100, 100, 100, 0};
    // Bytes 0 and 7 must match exactly because no demosaic touches them; the six demosaiced bytes
    // between may be one off.
    for (size_t i = 0; i < adc.bytes.size(); ++i)
        ASSERT_NEAR(adc.bytes[i], expected_pixel[i % 8], i % 8 == 0 || i % 8 == 7 ? 0 : 1) << "byte " << i;

    // Varied cells: the same as the steps done one by one.
    fill_cells(src, varied);
    ASSERT_TRUE(transform(adc, src));
    owned_image planes("ADp1", 16, 8), degree("BGR4", 16, 8), intensity("BGR4", 16, 8), expected("ADC1", 16, 8, 5);
    // The first step splits the source into three 16 x 8 planes lying one behind the other: angle,
    // degree and intensity.
    ASSERT_TRUE(functions::transform_image(*state, planes.desc, src.desc));
    const auto plane = [&](int index, const char* fourcc) {
        // A plane takes 16 x 8 = 128 bytes, so degree starts at byte 128 and intensity at byte
        // 256. The descriptor only points into planes, which must stay alive while it is in use.
        return img::make_img_descriptor(fcc(fourcc), 16, 8, 16 * 8, 0, planes.bytes.data() + index * 16 * 8, 16);
    };
    // Degree and intensity still carry the colour filter pattern and are demosaiced separately;
    // the angle plane is passed on as plain grey. Both results must exist before the last step
    // merges them.
    functions::transform_by_matrix_to_dst(*state, degree.desc, plane(1, "BA81"));
    functions::transform_by_matrix_to_dst(*state, intensity.desc, plane(2, "BA81"));
    functions::transform_pol_accu_adi_rgb(*state, expected.desc, plane(0, "Y800"), degree.desc, intensity.desc);
    EXPECT_EQ(adc.bytes, expected.bytes);
}

// Cell (0, 100, 100, 200): angle 128, degree 179, intensity 100, minimum 0, unpolarized part 100 - 179 x 100 / 255.
TEST_F(PolarizationTransforms, GreyVisualizationsOfAUniformSource)
{
    struct grey_case
    {
        int32_t mode;
        int grey;
    };
    // A negative mode acts as mode 0. For mode 4, 179 x 100 / 255 is about 70.2, which leaves 29.8
    // and rounds to 30.
    constexpr grey_case cases[] = {{0, 100}, {-3, 100}, {1, 179}, {3, 0}, {4, 30}};
    for (const auto* sensor : {"P180", "P280"}) {
        owned_image src(sensor, 32, 16);
        fill_cells(src, uniform({0, 100, 100, 200}));
        for (const auto& c : cases) {
            owned_image dst("BGR4", 16, 8, 77);
            ASSERT_TRUE(transform(dst, src, c.mode));
            // A colour sensor's grey is demosaiced, which may round a unit away.
            const bool colour = sensor[1] == '2';
            expect_every_pixel(dst, {c.grey, c.grey, c.grey, 255},
                               std::string(sensor) + " mode " + std::to_string(c.mode), colour ? 1 : 0);
        }
    }
}

TEST_F(PolarizationTransforms, HueVisualizationsAreHsvImagesOfAngleAndDegree)
{
    // Gets the expected colour from the library's own HSV conversion of a single pixel, so the
    // test checks which values go into hue, saturation and value, not the conversion itself. It
    // uses EXPECT because an ASSERT cannot return from a function that yields a value.
    const auto hsv_colour = [&](int h, int s, int v) {
        owned_image hsv("HSV4", 1, 1), bgr("BGR4", 1, 1);
        hsv.bytes[0] = static_cast<uint8_t>(h), hsv.bytes[1] = static_cast<uint8_t>(s);
        hsv.bytes[2] = static_cast<uint8_t>(v);
        EXPECT_TRUE(functions::transform_image(*state, bgr.desc, hsv.desc));
        return pixel4(bgr, 0, 0);
    };
    // Hue 128 and saturation 179 are the angle and degree of the uniform cell. Mode 2 shows them
    // at full value, the higher modes at the intensity of 100.
    const auto full_value = hsv_colour(128, 179, 255);
    const auto at_intensity = hsv_colour(128, 179, 100);
    for (const auto* sensor : {"P180", "P280"}) {
        owned_image src(sensor, 32, 16);
        fill_cells(src, uniform({0, 100, 100, 200}));
        owned_image dst("BGR4", 16, 8);
        ASSERT_TRUE(transform(dst, src, 2));
        expect_every_pixel(dst, full_value, sensor);
    }
    // A mono sensor in mode 5 and above: the intensity as value.
    owned_image src("P180", 32, 16);
    fill_cells(src, uniform({0, 100, 100, 200}));
    // Modes 5, 7 and 100 must look alike, which shows that there is no upper bound on the mode for
    // a mono sensor.
    for (const int mode : {5, 7, 100}) {
        owned_image dst("BGR4", 16, 8);
        ASSERT_TRUE(transform(dst, src, mode));
        expect_every_pixel(dst, at_intensity, "P180 mode 5 and above");
    }
}

TEST_F(PolarizationTransforms, AColourSensorInModeSevenGetsOnlyTheTextBox)
{
    // Half of 1600 x 80 is 800 x 40, large enough to hold the whole box with a margin on all
    // sides.
    owned_image src("P280", 1600, 80);
    fill_cells(src, varied);
    owned_image dst("BGR4", 800, 40, 13);
    const auto before = dst.bytes;
    ASSERT_TRUE(transform(dst, src, 7));
    // The box is (8 x 3 + 1) x 30 + 1 = 751 pixels wide and 26 rows high, centred.
    constexpr int32_t left = (800 - 751) / 2, top = (40 - 26) / 2;
    const std::array<int, 4> white{255, 255, 255, 255}, red{0, 0, 255, 255};
    int white_pixels = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 800; ++x) {
            // left is 49 / 2 = 24 and top is 14 / 2 = 7, so the box spans columns 24 to 774 and
            // rows 7 to 32.
            const bool inside = x >= left && x < left + 751 && y >= top && y < top + 26;
            const auto at = pixel4(dst, x, y);
            if (!inside) {
                // Outside the box the destination must still hold its old pixels: the source
                // picture is not drawn at all in this mode.
                const uint8_t* old = before.data() + y * dst.desc.planes[0].pitch + 4 * x;
                ASSERT_EQ(at, (std::array<int, 4>{old[0], old[1], old[2], old[3]})) << x << "," << y;
                continue;
            }
            // The frame is one pixel thick and wholly red; the inside may be red or white, as the
            // glyphs themselves are not compared.
            const bool border = x == left || y == top || x == left + 750 || y == top + 25;
            if (border)
                ASSERT_EQ(at, red) << x << "," << y;
            else
                ASSERT_TRUE(at == red || at == white) << x << "," << y;
            white_pixels += at == white;
        }
    // A box filled with red alone would pass the checks above, so a good part of its 749 x 24 =
    // 17976 inner pixels has to be white.
    EXPECT_GT(white_pixels, 1000);
}

TEST_F(PolarizationTransforms, SourcesWithoutWholeCellsLeaveTheDestination)
{
    struct untouched_case
    {
        const char* src;
        int32_t width, height;
        const char* dst;
        // Only the modes expected to fail at that size are listed; a mode left out of a row is not
        // tested there.
        std::vector<int32_t> modes;
    };
    // Odd sources; colour sources whose half-size planes are odd or too small to demosaic (below 8 x 4).
    const untouched_case cases[] = {
        {"P180", 5, 4, "ADI1", {0}},
        {"P180", 5, 4, "PPM1", {0}},
        {"P180", 5, 4, "BGR4", {-1, 0, 1, 2, 3, 4, 5, 7}},
        {"P180", 4, 5, "BGR4", {0, 2, 3, 4, 7}},
        {"P116", 6, 3, "ADI2", {0}},
        {"P1CP", 6, 3, "ADI2", {0}},
        {"P280", 5, 4, "BGR4", {0, 1, 2, 3, 4}},
        {"P280", 12, 8, "BGR4", {0, 1, 3, 4}},
        {"P280", 18, 8, "BGR4", {0, 1, 3, 4}},
        {"P280", 12, 8, "ADC1", {0}},
        {"P280", 18, 8, "ADC1", {0}},
        {"P280", 16, 6, "ADC1", {0}},
        {"P2CP", 12, 8, "ADC2", {0}},
    };
    // For the colour rows the half-size planes decide: 12 x 8 gives 6 x 4, too narrow; 18 x 8
    // gives 9 x 4, an odd width; 16 x 6 gives 8 x 3, both odd and too low.
    for (const auto& c : cases) {
        owned_image src(c.src, c.width, c.height, 21);
        for (const int32_t mode : c.modes) {
            // Integer division rounds down, so a 5 x 4 source is paired with a 2 x 2 destination.
            owned_image dst(c.dst, c.width / 2, c.height / 2, 99);
            const auto before = dst.bytes;
            EXPECT_FALSE(transform(dst, src, mode));
            EXPECT_EQ(dst.bytes, before) << c.src << " " << c.width << "x" << c.height << " to " << c.dst
                                         << " mode " << mode;
        }
    }
}

TEST_F(PolarizationTransforms, SameSizedFramesReuseTheirSelectionAndScratch)
{
    // The packed colour source has to be unpacked, split and demosaiced on its way to ADC2, so the
    // call depends on intermediate buffers.
    owned_image src("P2CP", 64, 32);
    fill_packed12(src, varied, 16);
    owned_image dst("ADC2", 32, 16);
    ASSERT_TRUE(transform(dst, src));
    const auto first = dst.bytes;
    // A copy, not a reference, taken after the first call has made its lookups and reservations;
    // the second call must add none.
    const auto counters = state->counters;
    ASSERT_TRUE(transform(dst, src));
    EXPECT_EQ(dst.bytes, first);
    EXPECT_EQ(state->counters.scratch_reservations, counters.scratch_reservations);
    EXPECT_EQ(state->counters.table_lookups, counters.table_lookups);
}

} // namespace
