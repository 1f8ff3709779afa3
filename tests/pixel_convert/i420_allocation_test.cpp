#include "../support/failing_nothrow_arrays.h"

#include <pixel_convert/adjustment_scratch.h>
#include <pixel_convert/neon/neon_demosaic.h>
#include <pixel_convert/portable/demosaic_kernels.h>

#include <img/fourcc.h>
#include <img/img_type.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct i420_case
{
    std::vector<uint8_t> source, output;
    img::img_descriptor src, dst;

    explicit i420_case(int32_t width)
    {
        const img::img_type src_type(img::make_fourcc("RGGB"), width, 4), dst_type(img::make_fourcc("I420"), width, 4);
        source.assign(static_cast<size_t>(src_type.size), 0);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<uint8_t>(i * 37);
        output.assign(static_cast<size_t>(dst_type.size), 0xA5);
        src = img::allocate_image(src_type, source.data());
        dst = img::allocate_image(dst_type, output.data());
    }
};

struct kernel_case
{
    const char* backend;
    pixel_convert::demosaic_fn kernel;
    int32_t width;
};

// The chroma sums cannot be had: each kernel says so without writing a byte and without throwing, and converts
// once they can. The portable kernel takes them from the heap only past 4096 pixels.
TEST(I420Allocation, FailureWritesNothingAndIsReported)
{
    const kernel_case cases[] = {{"neon", pixel_convert::neon::neon_matrix_demosaic_bayer8_to_i420, 36},
                                 {"portable", pixel_convert::portable::matrix_demosaic_u8_to_i420, 4098}};
    for (const auto& c : cases) {
        i420_case image(c.width);
        const std::vector<uint8_t> before = image.output;
        failing_nothrow_arrays::requests = 0;
        {
            failing_nothrow_arrays::failing_scope failing;
            EXPECT_FALSE(c.kernel(image.dst, image.src, pixel_convert::transform_params{})) << c.backend;
        }
        EXPECT_EQ(failing_nothrow_arrays::requests.load(), 1) << c.backend;
        EXPECT_EQ(image.output, before) << c.backend;

        EXPECT_TRUE(c.kernel(image.dst, image.src, pixel_convert::transform_params{})) << c.backend;
        EXPECT_NE(image.output, before) << c.backend;
    }
}

// Given the chroma sums in the parameters, each kernel takes no memory of its own and writes what it writes with
// its own, whatever the given rows held before.
TEST(I420Allocation, GivenChromaSumsReplaceTheKernelsOwn)
{
    const kernel_case cases[] = {{"neon", pixel_convert::neon::neon_matrix_demosaic_bayer8_to_i420, 36},
                                 {"portable", pixel_convert::portable::matrix_demosaic_u8_to_i420, 40},
                                 {"portable", pixel_convert::portable::matrix_demosaic_u8_to_i420, 4098}};
    for (const auto& c : cases) {
        i420_case own(c.width), given(c.width);
        ASSERT_TRUE(c.kernel(own.dst, own.src, pixel_convert::transform_params{})) << c.backend;
        std::vector<uint16_t> sums(static_cast<size_t>(pixel_convert::i420_chroma_sum_count(c.width)), 0xBEEF);
        pixel_convert::transform_params params;
        params.chroma_sums = sums.data();
        failing_nothrow_arrays::requests = 0;
        {
            failing_nothrow_arrays::failing_scope failing;
            EXPECT_TRUE(c.kernel(given.dst, given.src, params)) << c.backend;
        }
        EXPECT_EQ(failing_nothrow_arrays::requests.load(), 0) << c.backend;
        EXPECT_EQ(given.output, own.output) << c.backend << " " << c.width;
    }
}

} // namespace
