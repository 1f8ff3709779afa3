#include "bgr_image.h"

#include "virtual_camera/FrameTransform.h"
#include "virtual_camera/ImageOffsets.h"

#include <img/fourcc.h>

#include <gtest/gtest.h>

using namespace VirtualCamera;
using pixel = std::array<uint8_t, 3>;

namespace {

struct offset_case
{
    const char* name;
    int32_t offset_x, offset_y;
};

class Offsets : public testing::TestWithParam<offset_case> {};

// Buffer pixel (x, y) shows source pixel (x - offset_x, y - offset_y) where that exists, zero elsewhere.
TEST_P(Offsets, MoveThePictureInsideTheBuffer)
{
    const auto& c = GetParam();
    device_properties p;
    p.OffsetX = c.offset_x;
    p.OffsetY = c.offset_y;
    auto src = bgr_image::numbered(40, 20);
    bgr_image dst{40, 20};
    stream_runtime_state runtime;
    transform_image(runtime, p, src.view(), dst.view());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const int64_t sx = int64_t{x} - c.offset_x;
            const int64_t sy = int64_t{y} - c.offset_y;
            const bool inside = sx >= 0 && sx < 40 && sy >= 0 && sy < 20;
            ASSERT_EQ(dst.at(x, y), (inside ? src.at(int32_t(sx), int32_t(sy)) : pixel{0, 0, 0})) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Table, Offsets,
                         testing::Values(offset_case{"None", 0, 0}, offset_case{"Right", 10, 0},
                                         offset_case{"Left", -10, 0}, offset_case{"DownLeft", -3, 5},
                                         offset_case{"BeyondTheImage", 50, 0},
                                         offset_case{"MostNegative", INT32_MIN, INT32_MIN}),
                         [](const auto& info) { return std::string{info.param.name}; });

TEST(ShiftImageRegion, IgnoresNegativeShiftsAndEmptyImages)
{
    auto image = bgr_image::numbered(4, 4);
    auto view = image.view();
    shift_image_region(view, -1, 0);
    EXPECT_EQ(view.width, 4);
    img::img_descriptor empty;
    shift_image_region(empty, 1, 1);
    EXPECT_EQ(empty.width, 0);
    shift_image_region(view, 1, 2);
    EXPECT_EQ(view.width, 3);
    EXPECT_EQ(view.height, 2);
    EXPECT_EQ(view.planes[0].data, image.pixel(1, 2));
}

TEST(TransformImage, NeutralEffectsConvertTheSourceUnchanged)
{
    device_properties p; // transform enabled, every effect neutral
    auto src = bgr_image::numbered(16, 8);
    bgr_image dst{16, 8};
    stream_runtime_state runtime;
    transform_image(runtime, p, src.view(), dst.view());
    EXPECT_EQ(dst.bytes, src.bytes);
    EXPECT_NE(runtime.transform_context, nullptr);
}

TEST(TransformImage, AppliesEffectsWithoutTouchingTheSource)
{
    device_properties p;
    p.ReverseX = true;
    p.BlackLevel = 10;
    auto src = bgr_image::numbered(8, 2);
    const auto original = src.bytes;
    bgr_image dst{8, 2};
    stream_runtime_state runtime;
    transform_image(runtime, p, src.view(), dst.view());
    EXPECT_EQ(src.bytes, original);
    EXPECT_EQ(dst.at(0, 1), (pixel{17, 11, 17}));
}

TEST(TransformImage, AFormatWithoutConversionLeavesTheBufferAlone)
{
    device_properties p;
    auto src = bgr_image::numbered(16, 8);
    // Polarized layouts are drawn, never converted from colour.
    std::vector<uint8_t> polarized(16 * 8, 0);
    const auto dst = img::make_img_descriptor(img::make_fourcc("P180"), 16, 8, 16 * 8, 0, polarized.data(), 16);
    stream_runtime_state runtime;
    transform_image(runtime, p, src.view(), dst);
    EXPECT_EQ(polarized, std::vector<uint8_t>(16 * 8, 0));
}

} // namespace
