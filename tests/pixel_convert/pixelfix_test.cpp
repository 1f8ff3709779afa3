/*
 * Checks an in-place correction that raises one dim sample position to the level of its
 * neighbours. Images are filled with a repeating pattern, run through the correction with a
 * scratch buffer of the size it asks for, and compared with their earlier contents or with
 * expected levels. The cases cover images that must stay as they are, images large enough to be
 * corrected, and samples that reach the top of their range.
 */
#include "conversion_test_support.h"

#include <pixel_convert/adjustment_scratch.h>
#include <pixel_convert/pixelfix.h>

#include <gtest/gtest.h>

#include <vector>

namespace pixel_convert_test {
namespace {

using pixel_convert::adjustment_params;

struct fix_run
{
    std::vector<uint64_t> scratch; // 8-byte aligned

    void operator()(test_image& image, size_t bytes_short = 0)
    {
        const auto size = static_cast<size_t>(pixel_convert::pixelfix_scratch_size(image.type()));
        // Dividing by 8 and adding one rounds the element count up, so the buffer covers the whole
        // size. bytes_short lowers only the size that is announced, never the allocation.
        scratch.assign(size / 8 + 1, 0);
        adjustment_params p;
        p.scratch = {reinterpret_cast<uint8_t*>(scratch.data()), size - bytes_short};
        pixel_convert::apply_k418_pixelfix(image.descriptor(), p);
    }
};

void fill_pattern(test_image& image, uint16_t base, uint16_t dim_position_3)
{
    const auto t = image.type();
    const bool deep = t.fourcc == fourcc("Y16 ");
    for (int32_t y = 0; y < t.height; ++y)
        for (int32_t x = 0; x < t.width; ++x) {
            // The dim samples sit at odd x in rows 1, 5, 9 and so on; row 3 keeps the base level
            // although its y is odd too.
            const uint16_t v = (y % 4 == 1 && x % 2 == 1) ? dim_position_3 : base;
            if (deep)
                image.set_u16(x, y, 0, v);
            else
                image.row(y)[x] = static_cast<uint8_t>(v);
        }
}

TEST(PixelFix, ScratchSizeCountsRecordAndLevelMap)
{
    // Both sizes fit (height / 8 + 1) * (width / 4 + 1) + 2196 units of 4 bytes, with integer
    // division: 6x4 gives 1 * 2 and 640x480 gives 61 * 161.
    EXPECT_EQ(pixel_convert::pixelfix_scratch_size(img::img_type(fourcc("Y800"), 6, 4)), (1 * 2 + 2196) * 4);
    EXPECT_EQ(pixel_convert::pixelfix_scratch_size(img::img_type(fourcc("Y800"), 640, 480)), (61 * 161 + 2196) * 4);
}

TEST(PixelFix, UniformAndBrightImagesAreUnchanged)
{
    for (auto [name, value] : {std::pair{"Y800", 90}, {"Y800", 250}, {"Y16 ", 30000}, {"Y16 ", 65000}}) {
        test_image image(name, 64, 32, 2);
        fill_pattern(image, static_cast<uint16_t>(value), static_cast<uint16_t>(value));
        std::vector<std::vector<uint8_t>> before;
        for (int32_t y = 0; y < 32; ++y)
            before.push_back(line_of(image, y));
        fix_run{}(image);
        for (int32_t y = 0; y < 32; ++y)
            EXPECT_EQ(line_of(image, y), before[static_cast<size_t>(y)]) << name << " " << value;
        EXPECT_TRUE(image.guard_intact());
    }
}

// Unserved sizes, other formats and too small a scratch leave the image as it was.
TEST(PixelFix, DeclinedImagesAreUnchanged)
{
    struct declined
    {
        const char* name;
        int32_t width, height;
        size_t bytes_short;
    };
    for (const auto& c : {declined{"Y800", 5, 8, 0}, declined{"Y800", 8, 6, 0}, declined{"Y800", 512, 272, 4},
                          declined{"BA81", 512, 272, 0}}) {
        test_image image(c.name, c.width, c.height);
        fill_pattern(image, 100, 50);
        // Row 1 is enough to compare, as it holds dim samples and a correction would show there.
        const auto before = line_of(image, 1);
        fix_run{}(image, c.bytes_short);
        EXPECT_EQ(line_of(image, 1), before) << c.name << " " << c.width << "x" << c.height;
    }
}

TEST(PixelFix, MissingScratchLeavesTheImage)
{
    test_image image("Y800", 8, 8);
    fill_pattern(image, 100, 50);
    pixel_convert::apply_k418_pixelfix(image.descriptor(), adjustment_params{});
    EXPECT_EQ(image.row(1)[1], 50);
}

// Enough cells (more than 4096 in one bin) for the bin to be measured: the dim position is raised to the others.
TEST(PixelFix, DimPositionIsRaisedToTheBrightest)
{
    // In blocks of 4 by 8 samples, the steps seen in the scratch size, 512x272 holds 128 * 34 =
    // 4352, just above 4096. A smaller image could miss the threshold and stay unchanged.
    test_image mono8("Y800", 512, 272);
    fill_pattern(mono8, 100, 50);
    fix_run{}(mono8);
    EXPECT_NEAR(mono8.row(1)[1], 100, 1);
    EXPECT_NEAR(mono8.row(5)[3], 100, 1);
    EXPECT_EQ(mono8.row(0)[0], 100);
    EXPECT_EQ(mono8.row(2)[1], 100);

    test_image mono16("Y16 ", 512, 272);
    fill_pattern(mono16, 64000, 32000);
    fix_run{}(mono16);
    EXPECT_NEAR(mono16.u16(1, 1), 64000, 2);
    EXPECT_EQ(mono16.u16(0, 0), 64000);
}

TEST(PixelFix, GainedSamplesSaturate)
{
    // The gain 2 of the dim position would take 40000 past the 16-bit range.
    test_image mono16("Y16 ", 512, 272);
    fill_pattern(mono16, 16000, 8000);
    // Only row 5 of the 68 dim rows is overwritten, so the others still show 8000 against 16000.
    // Doubling 40000 gives 80000, which would wrap to 14464 if it were not clamped.
    for (int32_t x = 1; x < 512; x += 2)
        mono16.set_u16(x, 5, 0, 40000);
    fix_run{}(mono16);
    EXPECT_EQ(mono16.u16(1, 5), 65535);
}

} // namespace
} // namespace pixel_convert_test
