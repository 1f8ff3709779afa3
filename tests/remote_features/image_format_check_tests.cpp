/*
 * Checks the rules that decide whether a width, height and pixel format can be streamed, and the
 * payload size in bytes that results. The table sets the properties directly and expects either a
 * size or a GenTL error code: a bad size gives GC_ERR_INVALID_PARAMETER, an unsupported format
 * GC_ERR_INVALID_VALUE.
 */
#include "virtual_camera/ImageFormatCheck.h"

#include <gtest/gtest.h>

using VirtualCamera::device_properties;

namespace {

struct format_case {
    const char* name;
    int32_t width;
    int32_t height;
    uint32_t pixel_format;
    bool chunks;
    GenTL::GC_ERROR expected;
    // Rows that are refused hold 0 here, which is not compared.
    uint64_t payload; // when accepted
};

class ImageFormatCheck : public testing::TestWithParam<format_case> {};

TEST_P(ImageFormatCheck, AcceptsOnlySizesThe32BitRulesHold)
{
    const auto& c = GetParam();
    device_properties p;
    p.Width = c.width;
    p.Height = c.height;
    p.PixelFormat = c.pixel_format;
    p.ChunkModeActive = c.chunks;
    const auto payload = VirtualCamera::checked_payload_size(p);
    if (c.expected == GenTL::GC_ERR_SUCCESS) {
        // An assertion and not an expectation, so that value() is not asked of a result that holds
        // an error.
        ASSERT_TRUE(payload.has_value());
        EXPECT_EQ(payload.value(), c.payload);
    } else {
        ASSERT_FALSE(payload.has_value());
        EXPECT_EQ(payload.error().code(), c.expected);
    }
}

// Lines are padded: 5 pixels of one byte take 8, so two lines make 16. LargestBgr8 has lines of
// 80262 bytes padded to 80264, and 80264 x 26754 = 2147383056 still fits in int32_t; one pixel
// more each way does not. For BeyondInt64 width times height alone is about 4.6e18, half the range
// of int64_t, so a few bytes a pixel would overflow even 64-bit arithmetic.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageFormatCheck,
    testing::Values(format_case{"Vga", 640, 480, 0x01080001, false, GenTL::GC_ERR_SUCCESS, 307200},
                    format_case{"VgaWithChunks", 640, 480, 0x01080001, true, GenTL::GC_ERR_SUCCESS, 307240},
                    format_case{"PaddedLines", 5, 2, 0x01080001, false, GenTL::GC_ERR_SUCCESS, 16},
                    format_case{"ZeroWidth", 0, 480, 0x01080001, false, GenTL::GC_ERR_INVALID_PARAMETER, 0},
                    format_case{"NegativeHeight", 640, -2, 0x01080001, false, GenTL::GC_ERR_INVALID_PARAMETER, 0},
                    format_case{"LargestBgr8", 26754, 26754, 0x02180015, false, GenTL::GC_ERR_SUCCESS,
                                uint64_t{80264} * 26754},
                    format_case{"BeyondInt32", 26755, 26755, 0x02180015, false, GenTL::GC_ERR_INVALID_PARAMETER, 0},
                    format_case{"BeyondInt64", INT32_MAX, INT32_MAX, 0x82800103, true,
                                GenTL::GC_ERR_INVALID_PARAMETER, 0},
                    format_case{"Mono8Signed", 640, 480, 0x01080002, false, GenTL::GC_ERR_INVALID_VALUE, 0},
                    format_case{"NoFormat", 640, 480, 0, false, GenTL::GC_ERR_INVALID_VALUE, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageFormatCheckMessage, NamesThePixelFormatInHexadecimal)
{
    device_properties p;
    p.PixelFormat = 0x01080002;
    EXPECT_EQ(VirtualCamera::check_image_format(p).message(), "The pixel format 1080002 is not supported");
}

} // namespace
