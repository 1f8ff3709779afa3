/*
 * Checks the numbers a stream's frames are built from: line and image sizes, the payload with its
 * chunk trailer, and the frame rate and period. The sizes and rates are compared with values
 * worked out by hand. The trailer is written into a local array and read back, once field by field
 * through the two little-endian helpers and once through a separate GigE Vision chunk reader. The
 * payload table and the trailer tests describe the same layout, so a change to the trailer has to
 * keep both in step.
 */
#include "GigEVisionChunkReader.h"
#include "virtual_camera/ChunkTrailer.h"
#include "virtual_camera/FramePacing.h"
#include "virtual_camera/PayloadSize.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>

using namespace VirtualCamera;

namespace {

TEST(PfncImageSize, PadsLinesToTheAlignment)
{
    // 641 pixels of 12 bits take 961.5 bytes, and the next multiple of 4 is 964. The padding of 3
    // is counted from the 961 full bytes, so it includes the half-used one.
    const auto packed = pfnc_image_size(641, 2, 0x010C0006, 4); // Mono12Packed
    EXPECT_EQ(packed.line_pitch, 964);
    EXPECT_EQ(packed.x_padding, 3);
    EXPECT_EQ(packed.image_size, 2 * 964);
    const auto mono8 = pfnc_image_size(640, 480, 0x01080001, 4);
    EXPECT_EQ(mono8.image_size, 307200);
    EXPECT_EQ(mono8.x_padding, 0);
}

struct payload_case
{
    bool chunk_mode, frame_id, timestamp;
    uint64_t payload;
};

class Payload : public testing::TestWithParam<payload_case> {};

TEST_P(Payload, IsTheImageAndTheTrailer)
{
    device_properties p;
    p.Width = 640;
    p.Height = 480;
    p.PixelFormat = 0x01080001;
    p.ChunkModeActive = GetParam().chunk_mode;
    p.ChunkFrameIDActive = GetParam().frame_id;
    p.ChunkTimeStampActive = GetParam().timestamp;
    EXPECT_EQ(payload_size(p), GetParam().payload);
}

// The image is 640 * 480 = 307200 bytes. Chunk mode adds 8 for the image's tag, and each active
// value adds 16, 8 for itself and 8 for its tag: 307200 + 8 + 16 + 16 = 307240. With chunk mode
// off the two value flags have no effect.
INSTANTIATE_TEST_SUITE_P(Table, Payload,
                         testing::Values(payload_case{false, true, true, 307200}, payload_case{true, true, true, 307240},
                                         payload_case{true, false, false, 307208},
                                         payload_case{true, true, false, 307224}));

// Builds the number from the highest address down, so it reads little-endian data the same on any
// host: the bytes 01 00 34 12 give 0x12340001.
uint32_t u32_at(const std::byte* p)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | std::to_integer<uint32_t>(p[i]);
    return v;
}

uint64_t u64_at(const std::byte* p)
{
    return uint64_t{u32_at(p + 4)} << 32 | u32_at(p);
}

// A tag, the chunk's id and then its length, follows the data it describes. The image itself lies
// in front of this memory, so its tag comes first at 0; the frame id is at 8 with its tag at 16,
// and the timestamp at 24 with its tag at 32.
TEST(ChunkTrailer, WritesTheImageTagThenFrameIdThenTimestamp)
{
    std::array<std::byte, 40> out{};
    const chunk_trailer::contents c{307200, 0x1122334455667788, 0x0102030405060708, true, true};
    ASSERT_EQ(chunk_trailer::write(out, c), 40u);
    EXPECT_EQ(u32_at(&out[0]), 0x12340001u);
    EXPECT_EQ(u32_at(&out[4]), 307200u);
    EXPECT_EQ(u64_at(&out[8]), c.frame_id);
    EXPECT_EQ(u32_at(&out[16]), 0x12340003u);
    EXPECT_EQ(u32_at(&out[20]), 8u);
    EXPECT_EQ(u64_at(&out[24]), c.timestamp);
    EXPECT_EQ(u32_at(&out[32]), 0x12340002u);
    EXPECT_EQ(u32_at(&out[36]), 8u);
}

TEST(ChunkTrailer, GigEVisionTagsAreBigEndianAndParseWithAGigEVisionReader)
{
    constexpr size_t image_bytes = 16;
    // The trailer goes directly behind a 16-byte image, as the reader is given the whole payload
    // and reports offsets from its start.
    std::array<std::byte, image_bytes + 40> payload{};
    chunk_trailer::contents c{image_bytes, 0x1122334455667788, 0x0102030405060708, true, true};
    c.tags = chunk_trailer::tag_order("GEV");
    ASSERT_EQ(chunk_trailer::write(std::span{payload}.subspan(image_bytes), c), 40u);

    const auto chunks =
        GenTL::Testing::read_gige_vision_chunks(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
    ASSERT_TRUE(chunks.has_value());
    ASSERT_EQ(chunks->size(), 3u);
    // Each entry is id, offset and length, and the offsets point at the data, not the tag: the
    // frame id lies at 16 + 8 = 24 and the timestamp at 16 + 24 = 40.
    const std::array<GenTL::Testing::GigEVisionChunk, 3> expected{
        {{0x12340001, 0, image_bytes}, {0x12340003, image_bytes + 8, 8}, {0x12340002, image_bytes + 24, 8}}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*chunks)[i].id, expected[i].id) << i;
        EXPECT_EQ((*chunks)[i].offset, expected[i].offset) << i;
        EXPECT_EQ((*chunks)[i].length, expected[i].length) << i;
    }
    // The values keep the little-endian order of the registers that read them.
    EXPECT_EQ(u64_at(&payload[image_bytes + 8]), c.frame_id);
}

TEST(ChunkTrailer, OnlyGigEVisionDevicesWriteBigEndianTags)
{
    EXPECT_EQ(chunk_trailer::tag_order("GEV"), std::endian::big);
    // The comparison is exact, so the lower-case spelling also counts as another type.
    for (const char* other : {"U3V", "Custom", "CXP", "gev", ""})
        EXPECT_EQ(chunk_trailer::tag_order(other), std::endian::little) << other;
}

TEST(ChunkTrailer, WritesNothingIntoTooShortMemory)
{
    // An image tag and one value need 8 + 16 = 24 bytes, one more than there are. The image tag
    // alone would fit, but it must not be written either: the trailer is written whole or not at
    // all.
    std::array<std::byte, 23> out{};
    EXPECT_EQ(chunk_trailer::write(out, {1, 2, 3, true, false}), 0u);
    EXPECT_EQ(out, (std::array<std::byte, 23>{}));
    EXPECT_EQ(chunk_trailer::write(std::span{out}.first(8), {1, 2, 3, false, false}), 8u);
}

// The requested rate and its two possible limits, with the rate that should result. In the table a
// throughput mode of 0 applies the limit and 1 leaves it off.
struct rate_case
{
    const char* name;
    float frame_rate;
    double exposure_us;
    int32_t throughput_mode;
    int64_t throughput;
    float effective;
};

class EffectiveRate : public testing::TestWithParam<rate_case> {};

TEST_P(EffectiveRate, IsLimitedByExposureAndThroughput)
{
    const auto& c = GetParam();
    device_properties p;
    p.Width = 640;
    p.Height = 480;
    p.PixelFormat = 0x01080001;
    p.AcquisitionFrameRate = c.frame_rate;
    p.ExposureTime = c.exposure_us;
    p.DeviceLinkThroughputLimitMode = c.throughput_mode;
    p.DeviceLinkThroughputLimit = c.throughput;
    EXPECT_FLOAT_EQ(effective_frame_rate(p), c.effective);
}

// An exposure of 50000 us allows 1000000 / 50000 = 20 frames a second, and an exposure of 0 sets
// no limit. A throughput of 3072000 with frames of 307200 bytes allows 10.
INSTANTIATE_TEST_SUITE_P(Table, EffectiveRate,
                         testing::Values(rate_case{"Exposure", 30, 50000, 1, 0, 20},
                                         rate_case{"NoExposure", 30, 0, 1, 0, 30},
                                         rate_case{"Throughput", 30, 0, 0, 3072000, 10},
                                         rate_case{"ThroughputOff", 30, 0, 1, 3072000, 30}),
                         [](const auto& info) { return std::string{info.param.name}; });

TEST(FramePeriod, IsBoundedForEveryRate)
{
    // The expected value is calculated in float on purpose: 1e9f / 30.0f is 33333334 there, while
    // double would give 33333333 after truncation.
    EXPECT_EQ(frame_period_ns(30.0f), static_cast<int64_t>(1e9f / 30.0f));
    EXPECT_EQ(frame_period_ns(0.01f), static_cast<int64_t>(1e9f / 0.01f));
    // None of these rates has a usable period: 0 and the smallest denormal divide to infinity,
    // which does not fit an integer, an infinite rate would give a period of 0, and the others are
    // negative or NaN. All fall back to the longest period.
    for (float bad : {0.0f, -5.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::denorm_min()})
        EXPECT_EQ(frame_period_ns(bad), max_frame_period_ns) << bad;
}

} // namespace
