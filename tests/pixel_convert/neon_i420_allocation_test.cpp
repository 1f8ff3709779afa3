#include <pixel_convert/neon/neon_demosaic.h>

#include <img/fourcc.h>
#include <img/img_type.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

// Every non-throwing array allocation of this executable passes through here, so a test can make them fail.
namespace {
std::atomic<bool> fail_nothrow_arrays{false};
std::atomic<int> nothrow_array_requests{0};
} // namespace

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    ++nothrow_array_requests;
    if (fail_nothrow_arrays)
        return nullptr;
    try {
        return operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

struct i420_case
{
    std::vector<uint8_t> source, output;
    img::img_descriptor src, dst;

    i420_case()
    {
        const img::img_type src_type(img::make_fourcc("RGGB"), 36, 4), dst_type(img::make_fourcc("I420"), 36, 4);
        source.assign(static_cast<size_t>(src_type.size), 0);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<uint8_t>(i * 37);
        output.assign(static_cast<size_t>(dst_type.size), 0xA5);
        src = img::allocate_image(src_type, source.data());
        dst = img::allocate_image(dst_type, output.data());
    }
};

// The chroma sums cannot be had: the call returns without writing a byte and without throwing.
TEST(NeonI420Allocation, FailureWritesNothing)
{
    i420_case c;
    nothrow_array_requests = 0;
    fail_nothrow_arrays = true;
    pixel_convert::neon::neon_matrix_demosaic_bayer8_to_i420(c.dst, c.src, pixel_convert::transform_params{});
    fail_nothrow_arrays = false;
    EXPECT_EQ(nothrow_array_requests.load(), 1);
    EXPECT_EQ(c.output, std::vector<uint8_t>(c.output.size(), 0xA5));

    pixel_convert::neon::neon_matrix_demosaic_bayer8_to_i420(c.dst, c.src, pixel_convert::transform_params{});
    EXPECT_NE(c.output, std::vector<uint8_t>(c.output.size(), 0xA5));
}

} // namespace
