/*
 * Checks that the virtual camera converts frames on the calling thread: its context has no thread
 * pool, and a conversion leaves the process's thread count unchanged.
 */
#include "ThreadCount.h"
#include "virtual_camera/FrameTransform.h"

#include <img/fourcc.h>
#include <img/img_descriptor.h>

#include <gtest/gtest.h>

#include <vector>

using GenTL::Testing::thread_count;

namespace {

TEST(CameraTransformState, RunsEveryConversionOnTheCallingThread)
{
    // Taken before the context exists, so a thread started by either the context or the conversion
    // would raise the later count.
    const auto before = thread_count();
    auto ctx = VirtualCamera::transform::make_context();
    ASSERT_NE(ctx->conversion_state, nullptr);
    auto& state = *ctx->conversion_state;
    EXPECT_EQ(state.pool.pool, nullptr);
    EXPECT_EQ(state.pool.default_threads, 1);

    const img::img_type src_type{img::make_fourcc("BGR3"), 64, 8};
    const img::img_type dst_type{img::make_fourcc("Y800"), 64, 8};
    std::vector<uint8_t> src_bytes(static_cast<size_t>(src_type.size), 200);
    std::vector<uint8_t> dst_bytes(static_cast<size_t>(dst_type.size), 0);
    VirtualCamera::convert_to_stream_format(state, img::allocate_image(src_type, src_bytes.data()),
                                            img::allocate_image(dst_type, dst_bytes.data()), 0, 0);
    // Equal channels of 200 are grey, so the mono value is also 200.
    EXPECT_EQ(dst_bytes.front(), 200);
    EXPECT_EQ(state.pool.active_threads, 1);
    EXPECT_EQ(thread_count(), before);
}

} // namespace
