#include "../support/failing_page_maps.h"
#include "test_images.h"

#include <img_pipe/transform_pipe.h>
#include <img_pipe/transform_state.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace img_pipe;

// The scratch arena takes its block in whole pages from the system. Refused (an address-space limit), a pair that
// has a transform fails and leaves the destination as it was: its bytes are not copied raw as those of a pair
// without transform are. The same state converts once the pages are there.
TEST(ScratchRefusal, APairWithATransformFailsAndIsNotCopiedRaw)
{
    auto state = create_transform_state({1, nullptr, false});
    transform_pipe_params params; // with the fallback copy
    tonemapping_result result;
    const owned_image mosaic("RGGB", 32, 16, 3), colour("BGR3", 32, 16, 5);
    owned_image dst("BGR4", 32, 16, 9), no_transform("ADI1", 32, 16, 9);
    owned_image image("RGGB", 32, 16, 11);
    const std::vector<uint8_t> before = dst.bytes, image_before = image.bytes;
    const auto no_transform_before = no_transform.bytes;
    {
        failing_page_maps::failing_scope failing;
        const int requests = failing_page_maps::hook.requests;
        EXPECT_FALSE(transform_pipe(*state, dst.desc, mosaic.desc, params, result));
        EXPECT_GT(failing_page_maps::hook.requests, requests);
        EXPECT_FALSE(transform_pipe(*state, dst.desc, mosaic.desc, params.options));
        EXPECT_FALSE(transform_pipe(*state, image.desc, params, result));
        EXPECT_FALSE(transform_pipe(*state, no_transform.desc, colour.desc, params, result));
    }
    EXPECT_EQ(dst.bytes, before);
    EXPECT_EQ(image.bytes, image_before);
    EXPECT_NE(no_transform.bytes, no_transform_before);

    EXPECT_TRUE(transform_pipe(*state, dst.desc, mosaic.desc, params, result));
    EXPECT_NE(dst.bytes, before);
}

} // namespace
