/*
 * Runs individual image functions on a transform state instead of going through transform_pipe.
 * The functions take no options of their own, so the feature mask is applied to the state first
 * and decides which backends they can reach. The results are then compared with the bytes held
 * before the call or with values worked out by hand, covering images that are changed as well as
 * images that must stay as they were.
 */
#include "test_images.h"

#include <img_pipe/backend_dispatch.h>
#include <img_pipe/cpu_features.h>
#include <img_pipe/image_functions.h>
#include <img_pipe/transform_pipe.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using namespace img_pipe;

// The options carry the mask and a thread count of 0. A mask of 0 still gives the portable
// conversion, as the first test shows, whereas a nonzero mask without the portable bit does not.
transform_state_ptr state_with_backends(uint32_t features)
{
    auto state = create_transform_state({1, nullptr, false});
    apply_transform_options(*state, {features, 0});
    return state;
}

// Inversion changes every entry, so a sample that was mapped can't be mistaken for one that was
// skipped. The 65536-entry table is why the pair is kept on the heap.
std::unique_ptr<functions::gamma_table_pair> inverting_tables()
{
    auto tables = std::make_unique<functions::gamma_table_pair>();
    for (int i = 0; i < 256; ++i)
        tables->table8[i] = static_cast<uint8_t>(255 - i);
    for (int i = 0; i < 65536; ++i)
        tables->table16[i] = static_cast<uint16_t>(65535 - i);
    return tables;
}

TEST(ImageFunctions, TransformImageFindsThePortableConversion)
{
    auto state = state_with_backends(0);
    owned_image src("BGR3", 5, 3);
    owned_image dst("BGR4", 5, 3);
    ASSERT_TRUE(functions::transform_image(*state, dst.desc, src.desc));
    // The 5 x 3 image has 15 pixels in packed rows, so pixel i starts at byte 3 * i of the source
    // and 4 * i of the destination; the added fourth byte is 255.
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(0, std::memcmp(&dst.bytes[4 * i], &src.bytes[3 * i], 3)) << i;
        EXPECT_EQ(dst.bytes[4 * i + 3], 255) << i;
    }
}

TEST(ImageFunctions, WithoutAFittingBackendNothingIsWritten)
{
    // A feature set without portable code leaves no backend that serves the pair.
    auto state = state_with_backends(cpu_armv8_neon_a64);
    owned_image src("BGR3", 8, 2);
    owned_image dst("BGR4", 8, 2, 9);
    const auto before = dst.bytes;
    EXPECT_FALSE(functions::transform_image(*state, dst.desc, src.desc));
    EXPECT_EQ(dst.bytes, before);

    auto portable = state_with_backends(cpu_portable);
    // The backend serves this pair, but the destination is 7 pixels wide against 8 in the source,
    // and differing sizes are refused.
    owned_image narrower("BGR4", 7, 2, 9);
    EXPECT_FALSE(functions::transform_image(*portable, narrower.desc, src.desc));
}

TEST(ImageFunctions, ApplyLutMapsPlaneZeroOfMonoAndPlanarYuvOnly)
{
    auto state = state_with_backends(0);
    const auto tables = inverting_tables();

    owned_image bgr("BGR3", 4, 2);
    const auto bgr_before = bgr.bytes;
    functions::apply_lut(*state, bgr.desc, tables.get());
    EXPECT_EQ(bgr.bytes, bgr_before);

    owned_image mono("Y800", 4, 2);
    const auto mono_before = mono.bytes;
    functions::apply_lut(*state, mono.desc, tables.get());
    for (size_t i = 0; i < mono.bytes.size(); ++i)
        EXPECT_EQ(mono.bytes[i], 255 - mono_before[i]);

    owned_image mono16("Y16 ", 3, 2);
    const auto mono16_before = mono16.bytes;
    functions::apply_lut(*state, mono16.desc, tables.get());
    // Inverting a 16-bit sample inverts each of its bytes, as no borrow crosses between them:
    // 0x1234 becomes 0xEDCB, so a bytewise check is enough.
    for (size_t i = 0; i < mono16.bytes.size(); ++i)
        EXPECT_EQ(mono16.bytes[i], 255 - mono16_before[i]);

    owned_image planar("YU8p", 4, 2);
    const auto planar_before = planar.bytes;
    functions::apply_lut(*state, planar.desc, tables.get());
    // The first 4 x 2 = 8 bytes are the luma plane; the chroma bytes after them must stay.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(planar.bytes[i], 255 - planar_before[i]);
    EXPECT_TRUE(std::equal(planar.bytes.begin() + 8, planar.bytes.end(), planar_before.begin() + 8));
}

TEST(ImageFunctions, SlotsWithoutImplementationLeaveTheImage)
{
    auto state = state_with_backends(0);
    // No adjustment slot serves a colour layout.
    owned_image image("BGR3", 8, 4);
    const auto before = image.bytes;
    // The arguments are far from neutral, so a slot that did run would show in the bytes.
    functions::apply_brightness_contrast_params(*state, image.desc, 0.5f, 0.5f);
    functions::apply_saturation_hue_params(*state, image.desc, 2.f, 1.f);
    functions::apply_whitebalance(*state, image.desc, {true, {2.f, 2.f, 2.f, 2.f}});
    EXPECT_EQ(image.bytes, before);
}

TEST(ImageFunctions, SmoothingRunsThePortableSlot)
{
    auto state = state_with_backends(0);
    owned_image image("Y800", 2, 2);
    image.bytes[0] = 10;
    image.bytes[1] = 20;
    image.bytes[2] = 30;
    image.bytes[3] = 41;
    functions::apply_2x2_smooth_y8(*state, image.desc);
    // The four pixels sum to 101, and a quarter of that, 25.25, is stored as 25. The last pixel
    // has no neighbours to the right or below and keeps its 41.
    EXPECT_EQ(image.bytes[0], 25);
    EXPECT_EQ(image.bytes[3], 41);
}

TEST(ImageFunctions, BackendsAreCollectedByTheirMask)
{
    EXPECT_EQ(collect_backend_tables(cpu_portable).size(), 1u);
    // 15 sets four bits but yields two tables, the portable and the A64 one; the ARMv7 bit alone
    // yields none.
    EXPECT_EQ(collect_backend_tables(15).size(), 2u);
    EXPECT_EQ(collect_backend_tables(cpu_armv8_neon_a64).size(), 1u);
    EXPECT_TRUE(collect_backend_tables(cpu_armv7_neon).empty());
}

} // namespace
