#include "test_images.h"

#include <img_pipe/cpu_features.h>
#include <img_pipe/transform_pipe.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace img_pipe;

transform_state_ptr camera_state()
{
    return create_transform_state({1, nullptr, false});
}

TEST(TransformPipe, APairWithoutRowIsRefusedAndLeavesTheDestination)
{
    auto state = camera_state();
    owned_image src("BGR3", 16, 8);
    owned_image dst("ADI1", 16, 8, 99);
    const auto before = dst.bytes;
    EXPECT_FALSE(transform_pipe(*state, dst.desc, src.desc, transform_options{}));
    EXPECT_EQ(dst.bytes, before);
    EXPECT_EQ(state->scratch.capacity(), 0);
    EXPECT_EQ(state->selection, transform_selection{});
}

TEST(TransformPipe, TheLongOverloadCopiesRawBytesForAPairWithoutRow)
{
    auto state = camera_state();
    owned_image src("BGR3", 16, 8);
    owned_image dst("ADI1", 16, 8, 99);
    auto expected = dst.bytes; // the source's 384 bytes, then the rest of the destination's 512 as they were
    std::copy(src.bytes.begin(), src.bytes.end(), expected.begin());
    transform_pipe_params params;
    tonemapping_result result;
    EXPECT_FALSE(transform_pipe(*state, dst.desc, src.desc, params, result));
    EXPECT_EQ(dst.bytes, expected);

    params.copy_if_no_transform = false;
    owned_image untouched("ADI1", 16, 8, 99);
    const auto before = untouched.bytes;
    EXPECT_FALSE(transform_pipe(*state, untouched.desc, src.desc, params, result));
    EXPECT_EQ(untouched.bytes, before);
}

// The fallback copy walks each image's rows through its own pitch, bottom-up or padded: the destination's rows, read
// in order, begin with the source's rows read in order. No byte outside the rows is read or written, and the
// buffers end where the images' rows do.
TEST(TransformPipe, TheRawCopyFollowsTheRowsOfEachImage)
{
    struct layout
    {
        int32_t padding;
        bool bottom_up;
    };
    const layout layouts[] = {{0, false}, {0, true}, {6, false}, {6, true}};
    // A source with fewer bytes in its rows than the destination has, and one with more.
    const std::pair<const char*, const char*> pairs[] = {{"BGR3", "ADI1"}, {"ADI1", "BGR3"}};
    const auto bytes_of_rows = [](const pitched_image& image) {
        std::vector<uint8_t> bytes;
        for (int32_t y = 0; y < image.desc.height; ++y) {
            const auto row = image.row(y);
            bytes.insert(bytes.end(), row.begin(), row.end());
        }
        return bytes;
    };
    auto state = camera_state();
    transform_pipe_params params;
    tonemapping_result result;
    for (const auto& [src_fourcc, dst_fourcc] : pairs)
        for (const auto& from : layouts)
            for (const auto& to : layouts) {
                SCOPED_TRACE(std::string(src_fourcc) + " pitch +" + std::to_string(from.padding) +
                             (from.bottom_up ? " bottom-up" : "") + " to " + dst_fourcc + " pitch +" +
                             std::to_string(to.padding) + (to.bottom_up ? " bottom-up" : ""));
                const pitched_image src(src_fourcc, 16, 8, from.padding, from.bottom_up, 3);
                pitched_image dst(dst_fourcc, 16, 8, to.padding, to.bottom_up, 200);
                const auto source = bytes_of_rows(src);
                auto expected = bytes_of_rows(dst);
                std::copy_n(source.begin(), std::min(source.size(), expected.size()), expected.begin());
                const auto padding_before = dst.padding();
                EXPECT_FALSE(transform_pipe(*state, dst.desc, src.desc, params, result));
                EXPECT_EQ(bytes_of_rows(dst), expected);
                EXPECT_EQ(dst.padding(), padding_before);
            }
}

TEST(TransformPipe, ADescriptorWithoutPixelsIsNoImage)
{
    auto state = camera_state();
    owned_image src("BGR3", 16, 8);
    owned_image dst("ADI1", 16, 8, 99);
    const auto before = dst.bytes;
    auto no_pixels = src.desc;
    no_pixels.planes[0].data = nullptr;
    transform_pipe_params params; // the fallback copy is on
    tonemapping_result result;
    EXPECT_FALSE(transform_pipe(*state, dst.desc, no_pixels, params, result));
    EXPECT_EQ(dst.bytes, before);

    // A planar image needs every plane.
    owned_image planar("I420", 16, 8);
    owned_image planar_dst("I420", 16, 8, 5);
    const auto planar_before = planar_dst.bytes;
    auto missing_plane = planar.desc;
    missing_plane.planes[2].data = nullptr;
    EXPECT_FALSE(transform_pipe(*state, planar_dst.desc, missing_plane, params, result));
    EXPECT_EQ(planar_dst.bytes, planar_before);
}

TEST(TransformPipe, Bgr24ToItselfIsACopy)
{
    auto state = camera_state();
    owned_image src("BGR3", 17, 5);
    owned_image dst("BGR3", 17, 5, 1);
    EXPECT_TRUE(transform_pipe(*state, dst.desc, src.desc, transform_options{}));
    EXPECT_EQ(dst.bytes, src.bytes);
}

TEST(TransformPipe, ASecondIdenticalCallSelectsNothingAgain)
{
    auto state = camera_state();
    owned_image src("BGR3", 32, 4);
    owned_image dst("BGR4", 32, 4);
    ASSERT_TRUE(transform_pipe(*state, dst.desc, src.desc, transform_options{}));
    const auto first = state->counters;
    EXPECT_EQ(first.table_lookups, 1);
    EXPECT_EQ(first.scratch_reservations, 1);
    EXPECT_EQ(first.backend_builds, 1);

    ASSERT_TRUE(transform_pipe(*state, dst.desc, src.desc, transform_options{}));
    auto resized = dst.desc;
    resized.data_size += 4; // only the data size differs: the selection stays
    ASSERT_TRUE(transform_pipe(*state, resized, src.desc, transform_options{}));
    const auto after = state->counters;
    EXPECT_EQ(after.table_lookups, first.table_lookups);
    EXPECT_EQ(after.scratch_reservations, first.scratch_reservations);
    EXPECT_EQ(after.backend_builds, first.backend_builds);
}

TEST(TransformPipe, OtherFeaturesRebuildTheBackendList)
{
    auto state = camera_state();
    owned_image src("BGR3", 32, 4);
    owned_image dst("BGR4", 32, 4);
    ASSERT_TRUE(transform_pipe(*state, dst.desc, src.desc, transform_options{0, 0}));
    EXPECT_EQ(state->cpu_features, get_cpu_features());

    const uint32_t other = get_cpu_features() == cpu_portable ? 15u : uint32_t{cpu_portable};
    ASSERT_TRUE(transform_pipe(*state, dst.desc, src.desc, transform_options{other, 0}));
    EXPECT_EQ(state->counters.backend_builds, 2);
    EXPECT_EQ(state->cpu_features, other);

    // Portable code only: the portable backend alone.
    ASSERT_TRUE(transform_pipe(*state, dst.desc, src.desc, transform_options{cpu_portable, 0}));
    ASSERT_NE(state->backends, nullptr);
    ASSERT_EQ(state->backends->size(), 1u);
    EXPECT_EQ(state->backends->front().cpu_mask, uint32_t{cpu_portable});
    const auto builds = state->counters.backend_builds;
    ASSERT_TRUE(transform_pipe(*state, dst.desc, src.desc, transform_options{cpu_portable, 0}));
    EXPECT_EQ(state->counters.backend_builds, builds);
}

TEST(TransformPipe, ThreadCountZeroRestoresTheDefault)
{
    auto state = create_transform_state({3, nullptr, false});
    owned_image src("BGR3", 8, 2);
    owned_image dst("BGR4", 8, 2);
    ASSERT_TRUE(transform_pipe(*state, dst.desc, src.desc, transform_options{0, 5}));
    EXPECT_EQ(state->pool.active_threads, 5);
    ASSERT_TRUE(transform_pipe(*state, dst.desc, src.desc, transform_options{0, 0}));
    EXPECT_EQ(state->pool.active_threads, 3);
}

TEST(TransformPipe, ANarrowerDestinationConvertsNothing)
{
    auto state = camera_state();
    owned_image src("BGR3", 16, 4);
    owned_image dst("Y800", 8, 4, 3);
    const auto before = dst.bytes;
    EXPECT_FALSE(transform_pipe(*state, dst.desc, src.desc, transform_options{}));
    EXPECT_EQ(dst.bytes, before);
}

TEST(TransformPipe, PaddedRowsKeepTheirPadding)
{
    auto state = camera_state();
    constexpr int32_t width = 5, height = 3, src_pitch = 22, dst_pitch = 32;
    std::vector<uint8_t> src_bytes(src_pitch * height);
    for (size_t i = 0; i < src_bytes.size(); ++i)
        src_bytes[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> dst_bytes(dst_pitch * height, 0xEE);
    const auto src = img::make_img_descriptor(fcc("BGR3"), width, height, src_pitch * height, 0, src_bytes.data(),
                                              src_pitch);
    const auto dst = img::make_img_descriptor(fcc("BGR4"), width, height, dst_pitch * height, 0, dst_bytes.data(),
                                              dst_pitch);
    ASSERT_TRUE(transform_pipe(*state, dst, src, transform_options{}));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            EXPECT_EQ(0, std::memcmp(&dst_bytes[y * dst_pitch + 4 * x], &src_bytes[y * src_pitch + 3 * x], 3));
            EXPECT_EQ(dst_bytes[y * dst_pitch + 4 * x + 3], 255);
        }
        for (int32_t b = 4 * width; b < dst_pitch; ++b)
            EXPECT_EQ(dst_bytes[y * dst_pitch + b], 0xEE) << "row " << y << " byte " << b;
    }
}

TEST(TransformPipe, TheCameraStateRunsOnTheCallingThread)
{
    auto state = camera_state();
    EXPECT_EQ(state->pool.pool, nullptr);
    EXPECT_EQ(state->pool.default_threads, 1);
    EXPECT_EQ(state->backends, nullptr);
    EXPECT_EQ(state->scratch.capacity(), 0);
}

TEST(TransformPipe, WhiteBalanceGainsAreClamped)
{
    transform_pipe_params params;
    EXPECT_FALSE(make_whitebalance_params(params).enable);
    params.wb_enable = true;
    params.wb_gains[0] = -1.f;
    params.wb_gains[1] = 5.f;
    params.wb_gains[2] = 2.5f;
    const auto wb = make_whitebalance_params(params);
    EXPECT_TRUE(wb.enable);
    EXPECT_EQ(wb.gains[0], 0.f);
    EXPECT_EQ(wb.gains[1], 4.f);
    EXPECT_EQ(wb.gains[2], 2.5f);
    EXPECT_EQ(wb.gains[3], 1.f);

    // Infinities clamp; a NaN gain is neutral.
    params.wb_gains[0] = std::numeric_limits<float>::infinity();
    params.wb_gains[1] = -std::numeric_limits<float>::infinity();
    params.wb_gains[2] = std::numeric_limits<float>::quiet_NaN();
    const auto limits = make_whitebalance_params(params);
    EXPECT_EQ(limits.gains[0], 4.f);
    EXPECT_EQ(limits.gains[1], 0.f);
    EXPECT_EQ(limits.gains[2], 1.f);
}

// A descriptor the entry cannot trust, as the destination, as the source or as the in-place image: refused, and
// nothing is written, not even by the long overload's fallback copy.
TEST(TransformPipe, HostileDescriptorsAreRefusedAndNothingIsWritten)
{
    struct hostile_case
    {
        const char* what;
        void (*spoil)(img::img_descriptor&);
    };
    const hostile_case cases[] = {
        {"negative width", [](img::img_descriptor& d) { d.width = -d.width; }},
        {"width 0", [](img::img_descriptor& d) { d.width = 0; }},
        {"negative height", [](img::img_descriptor& d) { d.height = -d.height; }},
        {"height 0", [](img::img_descriptor& d) { d.height = 0; }},
        {"a size beyond 32 bits",
         [](img::img_descriptor& d) {
             d.planes[0].pitch = img::line_bytes(d.fourcc, 65536);
             d.width = 65536;
             d.height = 65536;
         }},
        {"a line beyond 32 bits", [](img::img_descriptor& d) { d.width = 1 << 30; }},
        {"pitch below one line", [](img::img_descriptor& d) { d.planes[0].pitch -= 1; }},
        {"negative pitch below one line", [](img::img_descriptor& d) { d.planes[0].pitch = 1 - d.planes[0].pitch; }},
        {"pitch 0", [](img::img_descriptor& d) { d.planes[0].pitch = 0; }},
    };
    auto state = camera_state();
    transform_pipe_params params; // with the fallback copy
    params.sharpness = 3;
    tonemapping_result result;
    for (const auto& c : cases) {
        for (const char* dst_fourcc : {"Y800", "ADI1"}) { // a transform, and a pair the fallback would copy
            owned_image src("BGR3", 16, 8), dst(dst_fourcc, 16, 8, 99);
            const auto before = dst.bytes;
            auto spoiled_src = src.desc, spoiled_dst = dst.desc;
            c.spoil(spoiled_src);
            c.spoil(spoiled_dst);
            EXPECT_FALSE(transform_pipe(*state, dst.desc, spoiled_src, params, result)) << c.what << " source";
            EXPECT_FALSE(transform_pipe(*state, spoiled_dst, src.desc, params, result)) << c.what << " destination";
            EXPECT_FALSE(transform_pipe(*state, spoiled_dst, src.desc, transform_options{})) << c.what;
            EXPECT_EQ(dst.bytes, before) << c.what << " to " << dst_fourcc;
        }
        owned_image image("Y800", 16, 8, 7);
        const auto before = image.bytes;
        auto spoiled = image.desc;
        c.spoil(spoiled);
        EXPECT_FALSE(transform_pipe(*state, spoiled, params, result)) << c.what << " in place";
        EXPECT_EQ(image.bytes, before) << c.what << " in place";
    }

    // Each plane of a planar image needs rows one line of its own apart.
    owned_image planar("YU8p", 16, 8), planar_dst("YU8p", 16, 8, 5);
    const auto planar_before = planar_dst.bytes;
    auto narrow_plane = planar.desc;
    narrow_plane.planes[2].pitch = 15;
    EXPECT_FALSE(transform_pipe(*state, planar_dst.desc, narrow_plane, params, result));
    EXPECT_EQ(planar_dst.bytes, planar_before);
}

// Negative pitches are bottom-up images, padded ones keep their padding: the rows convert as the same rows of a
// plain image do, through a conversion and through the in-place sharpening.
TEST(TransformPipe, BottomUpAndPaddedImagesConvertRowForRow)
{
    auto state = camera_state();
    owned_image plain_src("BGR3", 24, 9, 3), plain_dst("Y800", 24, 9);
    ASSERT_TRUE(transform_pipe(*state, plain_dst.desc, plain_src.desc, transform_options{}));
    transform_pipe_params sharpen;
    sharpen.sharpness = 6;
    sharpen.denoise = 3;
    tonemapping_result result;
    owned_image plain_sharpened("Y800", 24, 9, 3);
    ASSERT_TRUE(transform_pipe(*state, plain_sharpened.desc, sharpen, result));

    const auto plain_row = [](const owned_image& image, int32_t y) {
        const int32_t line = img::line_bytes(image.desc.fourcc, image.desc.width);
        const auto start = image.bytes.begin() + static_cast<ptrdiff_t>(y) * image.desc.planes[0].pitch;
        return std::vector<uint8_t>(start, start + line);
    };
    for (const bool bottom_up : {false, true}) {
        pitched_image src("BGR3", 24, 9, 7, bottom_up, 0), dst("Y800", 24, 9, 5, !bottom_up, 0);
        pitched_image image("Y800", 24, 9, 11, bottom_up, 0);
        owned_image original("Y800", 24, 9, 3);
        for (int32_t y = 0; y < 9; ++y) {
            src.set_row(y, plain_row(plain_src, y));
            image.set_row(y, plain_row(original, y));
        }
        const auto dst_padding = dst.padding(), image_padding = image.padding();
        ASSERT_TRUE(transform_pipe(*state, dst.desc, src.desc, transform_options{}));
        ASSERT_TRUE(transform_pipe(*state, image.desc, sharpen, result));
        for (int32_t y = 0; y < 9; ++y) {
            EXPECT_EQ(dst.row(y), plain_row(plain_dst, y)) << "bottom-up " << bottom_up << " row " << y;
            EXPECT_EQ(image.row(y), plain_row(plain_sharpened, y)) << "bottom-up " << bottom_up << " row " << y;
        }
        EXPECT_EQ(dst.padding(), dst_padding);
        EXPECT_EQ(image.padding(), image_padding);
    }
}

// Flags 0 and 1 say that rows exist above and below a stripe. On a caller's whole image they are cleared: the
// demosaic and the sharpening read no row outside the image (the buffers end at its rows), and the result is the
// one without them.
TEST(TransformPipe, StripeFlagsOnAWholeImageAreCleared)
{
    auto state = camera_state();
    constexpr uint32_t rows_above_and_below = 3;
    owned_image mosaic("RGGB", 16, 8, 40), expected("BGR4", 16, 8), flagged("BGR4", 16, 8, 1);
    ASSERT_TRUE(transform_pipe(*state, expected.desc, mosaic.desc, transform_options{}));
    auto flagged_mosaic = mosaic.desc;
    flagged_mosaic.flags |= rows_above_and_below;
    auto flagged_dst = flagged.desc;
    flagged_dst.flags |= rows_above_and_below;
    ASSERT_TRUE(transform_pipe(*state, flagged_dst, flagged_mosaic, transform_options{}));
    EXPECT_EQ(flagged.bytes, expected.bytes);

    transform_pipe_params sharpen;
    sharpen.sharpness = 6;
    sharpen.denoise = 3;
    tonemapping_result result;
    owned_image plain("Y800", 16, 8, 9), marked("Y800", 16, 8, 9);
    ASSERT_TRUE(transform_pipe(*state, plain.desc, sharpen, result));
    auto marked_desc = marked.desc;
    marked_desc.flags |= rows_above_and_below;
    ASSERT_TRUE(transform_pipe(*state, marked_desc, sharpen, result));
    EXPECT_EQ(marked.bytes, plain.bytes);
}

} // namespace
