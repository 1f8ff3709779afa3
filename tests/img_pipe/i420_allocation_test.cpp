#include "../support/failing_nothrow_arrays.h"
#include "test_images.h"

#include <img_pipe/cpu_features.h>
#include <img_pipe/transform_pipe.h>
#include <img_pipe/transform_state.h>
#include <img_pipe/work_pool.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace img_pipe;
using parallel_vexil::create_work_pool;

// A conversion from "RGGB" on one backend and thread count.
struct allocation_case
{
    const char* dst;
    uint32_t features;
    int32_t width, height;
    uint32_t threads;

    std::string name() const
    {
        return std::string(dst) + " " + std::to_string(width) + " x " + std::to_string(height) + " on " +
               std::to_string(threads);
    }
};

// The cases' states share one pool of four workers.
class I420Allocation : public ::testing::Test {
protected:
    ~I420Allocation() override { pool_->release(); }

    transform_state_ptr state_on_pool()
    {
        pool_->add_ref();
        return create_transform_state({4, pool_, false});
    }

private:
    parallel_vexil::vexils_work_pool* pool_ = create_work_pool({"allocation", 4, 0, 0, false});
};

// "I420" and "YV12" from Bayer take the matrix demosaic's chroma sums from the heap (the portable kernel past 4096
// pixels, the NEON kernel always). Refused, transform_pipe says the call failed and leaves the destination as it
// was, on one thread and in stripes, while a pair that needs no such memory still converts; the same state then
// converts once the memory is there.
TEST_F(I420Allocation, ARefusedScratchFailsTheCallAndLeavesTheDestination)
{
    const allocation_case cases[] = {{"I420", cpu_portable, 4098, 4, 1},     {"YV12", cpu_portable, 4098, 6, 1},
                                     {"I420", cpu_armv8_neon_a64, 36, 4, 1}, {"YV12", cpu_armv8_neon_a64, 40, 6, 1},
                                     {"I420", cpu_portable, 4098, 128, 4},   {"I420", cpu_armv8_neon_a64, 64, 256, 4}};
    for (const auto& c : cases) {
        auto state = state_on_pool();
        const transform_options options{c.features, c.threads};
        owned_image src("RGGB", c.width, c.height, 3), dst(c.dst, c.width, c.height, 9);
        owned_image colour("BGR3", c.width, c.height);
        const std::vector<uint8_t> before = dst.bytes;
        {
            failing_nothrow_arrays::failing_scope failing;
            EXPECT_FALSE(transform_pipe(*state, dst.desc, src.desc, options)) << c.name();
            EXPECT_TRUE(transform_pipe(*state, colour.desc, src.desc, options)) << c.name();
        }
        EXPECT_EQ(dst.bytes, before) << c.name();
        EXPECT_TRUE(transform_pipe(*state, dst.desc, src.desc, options)) << c.name();
        EXPECT_NE(dst.bytes, before) << c.name();
    }
}

// Refusing any one request of the call, whichever stripe makes it, fails the call and leaves the destination as it
// was; with the request after the last one refused, the call converts as it does when nothing is refused.
TEST_F(I420Allocation, RefusingAnyOneRequestLeavesTheDestinationWhole)
{
    const allocation_case cases[] = {{"I420", cpu_portable, 4098, 256, 4},
                                     {"YV12", cpu_portable, 4098, 256, 4},
                                     {"I420", cpu_armv8_neon_a64, 64, 256, 4},
                                     {"YV12", cpu_armv8_neon_a64, 64, 512, 4},
                                     {"I420", cpu_portable, 4098, 128, 1}};
    for (const auto& c : cases) {
        auto state = state_on_pool();
        const transform_options options{c.features, c.threads};
        const owned_image src("RGGB", c.width, c.height, 3);
        owned_image expected(c.dst, c.width, c.height, 9);
        int requests = 0;
        {
            failing_nothrow_arrays::refusing_scope counting{0};
            ASSERT_TRUE(transform_pipe(*state, expected.desc, src.desc, options)) << c.name();
            requests = failing_nothrow_arrays::requests;
        }
        ASSERT_GT(requests, 0) << c.name();
        for (int n = 1; n <= requests + 1; ++n) {
            owned_image dst(c.dst, c.width, c.height, 9);
            const std::vector<uint8_t> before = dst.bytes;
            bool converted = false;
            {
                failing_nothrow_arrays::refusing_scope refusing{n};
                converted = transform_pipe(*state, dst.desc, src.desc, options);
            }
            const auto where = c.name() + ", request " + std::to_string(n) + " of " + std::to_string(requests);
            EXPECT_EQ(converted, n > requests) << where;
            EXPECT_EQ(dst.bytes, converted ? expected.bytes : before) << where;
        }
    }
}

} // namespace
