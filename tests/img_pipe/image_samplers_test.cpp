/*
 * Checks how frames are reduced to a grid of samples for the automatic algorithms. A frame's size
 * gives the grid steps, the sampler reads one cell or pixel per grid point into a fixed buffer,
 * and means and white balance gains are derived from that buffer. The tests fill frames with a
 * repeating pattern, so that the expected sample is the same at whichever point the sampler reads.
 * Byte cells serve integer mosaics and colour pixels, float cells serve float and PWL mosaics, and
 * is_float tells which of them a call filled.
 */
#include <img_pipe/image_samplers.h>

#include <img/fourcc.h>
#include <pixel_convert/pwl_curve.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace auto_alg;

// An image of any format over its own bytes, rows packed at `pitch`.
struct sampled_image
{
    // The descriptor points into these bytes, so they must not be resized once it is made. They
    // start at zero, which leaves padding and unwritten samples black.
    std::vector<uint8_t> bytes;
    img::img_descriptor desc;

    sampled_image(const char (&fourcc)[5], int32_t width, int32_t height, int32_t pitch)
        : bytes(static_cast<size_t>(pitch) * height)
    {
        desc = img::make_img_descriptor(img::make_fourcc(fourcc), width, height, static_cast<int32_t>(bytes.size()),
                                        0, bytes.data(), pitch);
    }
};

TEST(ImageSamplers, GridSteps)
{
    auto steps = [](int32_t w, int32_t h) {
        // Only the size is set, since the steps don't depend on format or data.
        img::img_descriptor image;
        image.width = w;
        image.height = h;
        return sample_grid_steps(image);
    };
    EXPECT_EQ(steps(1920, 1080), (grid_steps{46, 34}));
    EXPECT_EQ(steps(640, 480), (grid_steps{15, 15}));
    // Small frames get steps of at least 1. Three pixels in either direction are too few and give
    // an empty result, which tests as false.
    EXPECT_EQ(steps(20, 10), (grid_steps{1, 1}));
    EXPECT_FALSE(steps(3, 100));
    EXPECT_FALSE(steps(100, 3));
}

// Each 2x2 cell of an 8-bit RGGB mosaic whose sites hold 10, 20, 30, 40 (red, green-red, blue, green-blue)
// gives the same sample, whatever the parity of the grid point.
TEST(ImageSamplers, BayerCellsReorderedToRedGreenBlueGreen)
{
    // The rows of each 2x2 cell are listed as they lie in memory. "GBRG", for one, has green-blue
    // 40 and blue 30 on top, red 10 and green-red 20 below.
    const struct
    {
        const char (&name)[5];
        uint8_t top[2], bottom[2];
    } mosaics[] = {{"RGGB", {10, 20}, {40, 30}}, {"BA81", {30, 40}, {20, 10}}, {"GBRG", {40, 30}, {10, 20}},
                   {"GRBG", {20, 10}, {30, 40}}};
    for (const auto& m : mosaics) {
        // The pitch is 4 bytes more than the width, so a sampler that stepped rows by width would
        // read the zero padding and fail.
        sampled_image image(m.name, 20, 12, 24);
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 20; ++x)
                image.bytes[y * 24 + x] = y % 2 ? m.bottom[x % 2] : m.top[x % 2];
        auto out = std::make_unique<cell_samples>();
        sample_bayer_cells(image.desc, *out);
        ASSERT_EQ(out->count, 18 * 10) << m.name; // steps (1, 1): x 1..18, y 1..10
        // Red sits in the lowest byte, then green-red, blue and green-blue, whatever order the
        // mosaic has.
        for (int32_t i = 0; i < out->count; ++i)
            ASSERT_EQ(out->samples[i], 10u | 20u << 8 | 30u << 16 | 40u << 24) << m.name << " sample " << i;
        const auto means = channel_means(*out);
        EXPECT_TRUE(means.valid);
        EXPECT_FLOAT_EQ(means.red, 10.f / 255.f);
        EXPECT_FLOAT_EQ(means.green_red, 20.f / 255.f);
        EXPECT_FLOAT_EQ(means.blue, 30.f / 255.f);
        EXPECT_FLOAT_EQ(means.green_blue, 40.f / 255.f);
    }
}

TEST(ImageSamplers, DeepAndPackedMosaicsGiveTheirTopEightBits)
{
    // "RG16": high bytes; "RG12": bits 11..4; "Y10P" packed mono counts as red first.
    sampled_image deep("RG16", 8, 8, 16);
    sampled_image twelve("RG12", 8, 8, 16);
    sampled_image packed("Y10P", 8, 8, 10);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const int site = (y % 2) * 2 + x % 2; // 0 red, 1 green-red, 2 green-blue, 3 blue
            const uint16_t value = static_cast<uint16_t>(50 * (site + 1));
            // The low byte stays 0, as only the high byte counts.
            deep.bytes[y * 16 + 2 * x + 1] = static_cast<uint8_t>(value);
            // The low four bits are noise that must be dropped: 50 becomes 0x325, whose bits 11..4
            // are 0x32, or 50 again.
            const uint16_t word = static_cast<uint16_t>(value << 4 | 0x5);
            twelve.bytes[y * 16 + 2 * x] = static_cast<uint8_t>(word);
            twelve.bytes[y * 16 + 2 * x + 1] = static_cast<uint8_t>(word >> 8);
            // Four pixels take five bytes, the first four holding the top eight bits of each: x =
            // 6 goes to byte 5 + 2 = 7. The fifth byte stays 0.
            packed.bytes[y * 10 + x / 4 * 5 + x % 4] = static_cast<uint8_t>(value);
        }
    // Sites 0 to 3 hold 50, 100, 150 and 200. Blue, site 3, comes before green-blue, site 2, in a
    // sample, hence 200 ahead of 150.
    const uint32_t expected = 50u | 100u << 8 | 200u << 16 | 150u << 24;
    for (const auto* image : {&deep, &twelve, &packed}) {
        auto out = std::make_unique<cell_samples>();
        sample_bayer_cells(image->desc, *out);
        ASSERT_EQ(out->count, 36);
        for (int32_t i = 0; i < out->count; ++i)
            ASSERT_EQ(out->samples[i], expected) << i;
    }
}

TEST(ImageSamplers, ColourPixelsOnePerGridPoint)
{
    sampled_image image("BGR3", 8, 8, 24);
    for (int32_t i = 0; i < 64; ++i) {
        image.bytes[3 * i] = 30;
        image.bytes[3 * i + 1] = 20;
        image.bytes[3 * i + 2] = 10;
    }
    auto out = std::make_unique<cell_samples>();
    sample_bayer_cells(image.desc, *out);
    EXPECT_EQ(out->count, 6 * 7); // x 1..6, y 1..7 inclusive
    // Memory order is blue, green, red, while the sample starts with red. A pixel has a single
    // green, which fills both green bytes.
    EXPECT_EQ(out->samples[0], 10u | 20u << 8 | 30u << 16 | 20u << 24);
    // The buffer still holds 42 samples from the call before, so this also shows that an unserved
    // format resets the count.
    sampled_image other("YUY2", 8, 8, 16);
    sample_bayer_cells(other.desc, *out);
    EXPECT_EQ(out->count, 0);
}

// A 200 x 200 frame has 49 x 33 = 1617 grid points: the grid is widened until they fit the buffer.
TEST(ImageSamplers, LargeGridsAreWidenedToFitTheBuffer)
{
    // The narrow frames have a long grid in one direction only, so widening has to work for either
    // axis and still leave samples.
    for (auto [w, h] : {std::pair{200, 200}, {81, 61}, {4000, 4}, {4, 4000}}) {
        sampled_image image("RGGB", w, h, w);
        auto out = std::make_unique<cell_samples>();
        sample_bayer_cells(image.desc, *out);
        EXPECT_GT(out->count, 0) << w << "x" << h;
        EXPECT_LE(out->count, max_cell_samples) << w << "x" << h;
    }
    sampled_image image("RGGB", 200, 200, 200);
    auto out = std::make_unique<cell_samples>();
    sample_bayer_cells(image.desc, *out);
    // That is 1287 samples instead of 1617; the 33 rows are kept and only the columns thin out.
    EXPECT_EQ(out->count, 39 * 33); // x step widened from 4 to 5
}

TEST(ImageSamplers, RggbMeansOfMonoFrames)
{
    auto samples = std::make_unique<cell_samples>();
    sampled_image flat("Y800", 64, 64, 64);
    std::fill(flat.bytes.begin(), flat.bytes.end(), uint8_t{90});
    auto wb = sample_rggb_means(flat.desc, *samples);
    EXPECT_TRUE(wb.enable);
    for (float gain : wb.gains)
        EXPECT_EQ(gain, 1.f);

    sampled_image rows("Y16 ", 64, 64, 128);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            rows.bytes[y * 128 + 2 * x + 1] = y % 2 ? 50 : 100; // red rows 100, blue rows 50
    // A mono frame is read as if it were an RGGB mosaic. Gains raise each channel to the brightest
    // mean: red and green-red lie in the rows of 100 and get 100 / 100 = 1, blue and green-blue in
    // the rows of 50 get 100 / 50 = 2.
    wb = sample_rggb_means(rows.desc, *samples);
    EXPECT_TRUE(wb.enable);
    EXPECT_FLOAT_EQ(wb.gains[0], 1.f);
    EXPECT_FLOAT_EQ(wb.gains[1], 1.f);
    EXPECT_FLOAT_EQ(wb.gains[2], 2.f);
    EXPECT_FLOAT_EQ(wb.gains[3], 2.f);

    // Means of zero allow no ratio, so the result is disabled with neutral gains.
    sampled_image black("Y800", 64, 64, 64);
    wb = sample_rggb_means(black.desc, *samples);
    EXPECT_FALSE(wb.enable);
    EXPECT_EQ(wb.gains[0], 1.f);
    sampled_image colour("BGR3", 64, 64, 192);
    EXPECT_FALSE(sample_rggb_means(colour.desc, *samples).enable);
}

// Float Bayer and PWL frames give float cells {red, mean of the greens, blue}; others the byte cells.
TEST(ImageSamplers, AutoSamplingOfFloatAndPwlFrames)
{
    auto out = std::make_unique<image_samples>();
    sampled_image floats("GBf0", 8, 6, 32); // green, blue / red, green
    const float site_values[2][2] = {{0.75f, 1.f}, {0.25f, 0.5f}};
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x)
            std::memcpy(&floats.bytes[y * 32 + 4 * x], &site_values[y % 2][x % 2], 4);
    ASSERT_TRUE(impl::auto_sample_by_img(floats.desc, *out));
    EXPECT_TRUE(out->is_float);
    ASSERT_EQ(out->float_count, 6 * 4);
    for (int32_t i = 0; i < out->float_count; ++i) {
        // The greens average (0.75 + 0.5) / 2 = 0.625. These values are exact in binary, which
        // permits exact comparison.
        EXPECT_EQ(out->float_samples[i].red, 0.25f);
        EXPECT_EQ(out->float_samples[i].green, 0.625f);
        EXPECT_EQ(out->float_samples[i].blue, 1.f);
    }

    sampled_image pwl("PWL2", 6, 6, 12); // red first; codes: red 4095, greens 240 and 624, blue 0xF000 | 624
    // The upper four bits set in the blue code must be ignored, leaving the 12-bit code 624.
    const uint16_t codes[2][2] = {{4095, 240}, {624, 0xF000 | 624}};
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            pwl.bytes[y * 12 + 2 * x] = static_cast<uint8_t>(codes[y % 2][x % 2]);
            pwl.bytes[y * 12 + 2 * x + 1] = static_cast<uint8_t>(codes[y % 2][x % 2] >> 8);
        }
    ASSERT_TRUE(impl::auto_sample_by_img(pwl.desc, *out));
    ASSERT_GT(out->float_count, 0);
    EXPECT_EQ(out->float_samples[0].red, pixel_convert::pwl_decompand_to_float(4095));
    // Code 240 decompands to 0 and code 624 to 624 - 240 = 384 units, so the mean of the greens is
    // half of the blue value.
    EXPECT_EQ(out->float_samples[0].green, 384.f * 5.9604645e-8f / 2.f);
    EXPECT_EQ(out->float_samples[0].blue, 384.f * 5.9604645e-8f);

    // The same output was last filled with float cells, so is_float has to be cleared again.
    sampled_image bayer("RGGB", 8, 8, 8);
    EXPECT_TRUE(impl::auto_sample_by_img(bayer.desc, *out));
    EXPECT_FALSE(out->is_float);
    EXPECT_EQ(out->cells.count, 36);
    // A width of 3 is below the smallest grid, and the call reports failure.
    sampled_image tiny("RGf0", 3, 8, 12);
    EXPECT_FALSE(impl::auto_sample_by_img(tiny.desc, *out));
}

} // namespace
