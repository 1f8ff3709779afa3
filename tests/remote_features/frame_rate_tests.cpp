#include "RemoteDeviceFixture.h"

using namespace GenTL;

namespace {

constexpr int32_t throughput_limit_on = 0;
constexpr int32_t throughput_limit_off = 1;

// ResultingFrameRate: the frame rate, limited by 1e6 / ExposureTime and, while the limit is on, by the link
// throughput over the payload size (640 x 480 Mono8: 307200 bytes).
struct frame_rate_case {
    const char* name;
    float frame_rate;
    double exposure_us;
    int32_t limit_mode;
    int64_t limit_bytes_per_second;
    float expected;
};

class ResultingFrameRate : public RemoteDevice, public testing::WithParamInterface<frame_rate_case> {};

TEST_P(ResultingFrameRate, FollowsTheWrittenRegisters)
{
    const auto& c = GetParam();
    ASSERT_EQ(write<uint32_t>("WidthRegister", 640), GC_ERR_SUCCESS);
    ASSERT_EQ(write<uint32_t>("HeightRegister", 480), GC_ERR_SUCCESS);
    ASSERT_EQ(write<uint32_t>("PixelFormatRegister", 0x01080001), GC_ERR_SUCCESS);
    ASSERT_EQ(write("DeviceLinkThroughputLimit_Register", c.limit_bytes_per_second), GC_ERR_SUCCESS);
    ASSERT_EQ(write("DeviceLinkThroughputLimitMode_Register", c.limit_mode), GC_ERR_SUCCESS);
    // The frame rate first: its write holds the exposure inside the frame period while ExposureAuto runs.
    ASSERT_EQ(write("AcquisitionFrameRateRegister", c.frame_rate), GC_ERR_SUCCESS);
    ASSERT_EQ(write("ExposureTime_Register", c.exposure_us), GC_ERR_SUCCESS);
    float rate = 0.0f;
    ASSERT_EQ(read("ResultingFrameRate_Reg", rate), GC_ERR_SUCCESS);
    EXPECT_FLOAT_EQ(rate, c.expected);
    EXPECT_NEAR(*features().get_float("ResultingFrameRate"), c.expected, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultingFrameRate,
    testing::Values(frame_rate_case{"FrameRateAlone", 20.0f, 1000.0, throughput_limit_off, 1000000, 20.0f},
                    frame_rate_case{"LimitedByExposure", 100.0f, 20000.0, throughput_limit_off, 1000000, 50.0f},
                    frame_rate_case{"LimitedByThroughput", 100.0f, 1000.0, throughput_limit_on, 1000000,
                                    1000000.0f / 307200.0f},
                    frame_rate_case{"ThroughputLimitAboveTheRate", 25.0f, 1000.0, throughput_limit_on, 1000000000,
                                    25.0f}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
