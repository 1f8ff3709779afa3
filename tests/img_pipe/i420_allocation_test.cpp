#include "../support/failing_nothrow_arrays.h"
#include "test_images.h"

#include <img_pipe/cpu_features.h>
#include <img_pipe/transform_pipe.h>
#include <img_pipe/transform_state.h>
#include <img_pipe/work_pool.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace img_pipe;
using parallel_vexil::create_work_pool;

// "I420" and "YV12" from Bayer take the matrix demosaic's chroma sums from the heap (the portable kernel past 4096
// pixels, the NEON kernel always). Refused, transform_pipe says the call failed and leaves the destination as it
// was, on one thread and in stripes, while a pair that needs no such memory still converts; the same state then
// converts once the memory is there.
TEST(I420Allocation, ARefusedScratchFailsTheCallAndLeavesTheDestination)
{
    auto* pool = create_work_pool({"allocation", 4, 0, 0, false});
    const struct
    {
        const char* dst;
        uint32_t features;
        int32_t width, height;
        uint32_t threads;
    } cases[] = {{"I420", cpu_portable, 4098, 4, 1},         {"YV12", cpu_portable, 4098, 6, 1},
                 {"I420", cpu_armv8_neon_a64, 36, 4, 1},     {"YV12", cpu_armv8_neon_a64, 40, 6, 1},
                 {"I420", cpu_portable, 4098, 128, 4},       {"I420", cpu_armv8_neon_a64, 64, 256, 4}};
    for (const auto& c : cases) {
        pool->add_ref();
        auto state = create_transform_state({4, pool, false});
        const transform_options options{c.features, c.threads};
        owned_image src("RGGB", c.width, c.height, 3), dst(c.dst, c.width, c.height, 9);
        owned_image colour("BGR3", c.width, c.height);
        const std::vector<uint8_t> before = dst.bytes;
        {
            failing_nothrow_arrays::failing_scope failing;
            EXPECT_FALSE(transform_pipe(*state, dst.desc, src.desc, options)) << c.dst << " " << c.width;
            EXPECT_TRUE(transform_pipe(*state, colour.desc, src.desc, options)) << c.width;
        }
        EXPECT_EQ(dst.bytes, before) << c.dst << " " << c.width;
        EXPECT_TRUE(transform_pipe(*state, dst.desc, src.desc, options)) << c.dst << " " << c.width;
        EXPECT_NE(dst.bytes, before) << c.dst << " " << c.width;
    }
    pool->release();
}

} // namespace
