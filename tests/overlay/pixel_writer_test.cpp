/*
 * Exercises the writer that find_pixel_writer returns for a FourCC, or the null it returns for
 * layouts without one. A colour first passes through native, which gives the value for that
 * layout; drawn tells whether that value is to be written, and store or fill then put it into the
 * row at a pixel index. The tests compare whole rows, so a changed neighbouring bit or byte counts
 * as a failure. drawable_width limits the pixels to whole packing groups.
 */
#include "overlay_test_image.h"

#include <img/overlay/pixel_writer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using img_overlay::find_pixel_writer;

constexpr uint32_t opaque_red = 0xFF0000FF;
constexpr uint32_t opaque_white = 0xFFFFFFFF;

struct store_case
{
    std::string fourcc;
    // A fill of 0xFF reveals neighbouring bits that a store clears, 0x00 those that it sets.
    uint8_t fill;                 // every byte before the stores
    std::vector<int32_t> columns; // pixels that receive the colour
    uint32_t colour;
    std::vector<uint8_t> expected; // the first bytes of the row afterwards; the bytes after them keep the fill
};

TEST(PixelWriter, StoresTheNativeValueIntoItsPixelOnly)
{
    // Luma 76 becomes 76 x 4 = 304 in 10 bits. Y10p starts pixel 1 at bit 10: the low six bits,
    // 48, land in 0xC3 above two kept bits, and the remaining 4 lands in 0xF4 below four kept
    // ones. In YUY2, UYVY, Y411 and Y412 a store also writes the U and V that its group shares.
    const store_case cases[] = {
        {"Y800", 0x00, {1}, opaque_red, {0x00, 76}},
        {"GRBG", 0x00, {0}, opaque_red, {76}},
        {"Y10 ", 0x00, {1}, opaque_red, {0x00, 0x00, 0x30, 0x01}}, // 304
        {"Y12 ", 0x00, {0}, opaque_red, {0xC0, 0x04}},
        {"Y16 ", 0x00, {0}, opaque_red, {0x00, 0x4C}},
        {"YUGp", 0x00, {0}, opaque_white, {0x00, 0xFF}},
        {"Y10P", 0xFF, {2}, opaque_red, {0xFF, 0xFF, 0x4C, 0xFF, 0xCF}},
        {"RGAP", 0xFF, {0}, opaque_red, {0x4C, 0xFF, 0xFF, 0xFF, 0xFC}},
        {"Y12P", 0xFF, {0}, opaque_red, {0x4C, 0xF0, 0xFF}},
        {"BGCP", 0xFF, {1}, opaque_red, {0xFF, 0x0F, 0x4C}},
        {"Y1DP", 0xFF, {0}, opaque_red, {0x4C, 0xFF, 0xF0}},
        {"GBDP", 0xFF, {1}, opaque_red, {0xFF, 0x4C, 0x0F}},
        {"Y10p", 0xFF, {1}, opaque_red, {0xFF, 0xC3, 0xF4, 0xFF, 0xFF}},
        {"Y12p", 0xFF, {0}, opaque_red, {0xC0, 0xF4, 0xFF}},
        {"Y12p", 0x00, {0}, opaque_white, {0xF0, 0x0F, 0x00}},
        {"RGCp", 0xFF, {1}, opaque_red, {0xFF, 0x0F, 0x4C}},
        {"YUY2", 0x00, {0, 1}, opaque_red, {75, 84, 75, 255}},
        {"UYVY", 0x00, {1}, opaque_red, {84, 0, 255, 75}},
        {"Y411", 0x00, {2}, opaque_red, {84, 0, 0, 255, 75, 0}},
        {"Y412", 0x00, {3}, opaque_red, {0, 0, 84, 0, 75, 255}},
        {"BGR3", 0x11, {1}, opaque_red, {0x11, 0x11, 0x11, 0, 0, 255}},
        {"BGR4", 0x11, {0}, opaque_red, {0, 0, 255, 255}},
        {"RGB6", 0x11, {0}, opaque_red, {0, 0, 0, 0, 0x00, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases)
    {
        const auto* writer = find_pixel_writer(fourcc_of(c.fourcc));
        ASSERT_NE(writer, nullptr) << c.fourcc;
        std::vector<uint8_t> row(32, c.fill);
        const uint32_t value = writer->native(c.colour);
        ASSERT_TRUE(writer->drawn(value));
        for (const int32_t x : c.columns)
            writer->store(row.data(), x, value);
        std::vector<uint8_t> expected = c.expected;
        expected.resize(row.size(), c.fill);
        EXPECT_EQ(row, expected) << c.fourcc;
    }
}

TEST(PixelWriter, FillEqualsRepeatedStores)
{
    for (const char* name : {"Y800", "Y10 ", "Y10P", "Y12P", "Y1DP", "Y10p", "Y12p", "YUY2", "Y411", "BGR3", "RGB6"})
    {
        const auto* writer = find_pixel_writer(fourcc_of(name));
        ASSERT_NE(writer, nullptr) << name;
        std::vector<uint8_t> filled(64, 0x5A);
        std::vector<uint8_t> stored = filled;
        const uint32_t value = writer->native(0xFF336699);
        // Covers pixels 1 to 5. In the packed layouts this starts inside a group, so whole groups
        // alone cannot give the right bytes.
        writer->fill(filled.data(), 1, 5, value);
        for (int32_t x = 1; x < 6; ++x)
            writer->store(stored.data(), x, value);
        EXPECT_EQ(filled, stored) << name;
    }
}

TEST(PixelWriter, OnlyTheListedLayoutsHaveWriters)
{
    for (const char* name : drawable_layouts)
        EXPECT_NE(find_pixel_writer(fourcc_of(name)), nullptr) << name;
    for (const char* name : {"MJPG", "RAWf", "P180", "HSV3", "PWL1", "YUfp", "ADI1", "BAf0"})
        EXPECT_EQ(find_pixel_writer(fourcc_of(name)), nullptr) << name;
    EXPECT_EQ(find_pixel_writer(0), nullptr);
}

TEST(PixelWriter, DrawableWidthStopsAtTheLastWholeGroup)
{
    // Y10P packs four pixels to a group, so 641 drops to 640 while 644 stays. I420 keeps an odd
    // width.
    const std::pair<const char*, std::pair<int32_t, int32_t>> cases[] = {
        {"Y800", {641, 641}}, {"Y10P", {641, 640}}, {"Y10P", {644, 644}}, {"Y12p", {5, 4}},
        {"YUY2", {641, 640}}, {"Y411", {42, 40}},   {"I420", {641, 641}}, {"RGB6", {7, 7}},
    };
    for (const auto& [name, widths] : cases)
    {
        const auto fourcc = fourcc_of(name);
        EXPECT_EQ(img_overlay::drawable_width(*find_pixel_writer(fourcc), fourcc, widths.first), widths.second)
            << name << " " << widths.first;
    }
}

} // namespace
