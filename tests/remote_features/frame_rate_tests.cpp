#include "RemoteDeviceFixture.h"

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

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

// Every write path of an input of ResultingFrameRate: after the row's writes the rate reads what its inputs give,
// read back through the port. Each row moves the rate, so a write that leaves it where it was shows.
struct feature_write {
    const char* feature;
    const char* value; // null: the feature is a command, executed
};

struct rate_input_case {
    const char* name;
    std::vector<feature_write> setup;
    std::vector<feature_write> change;
};

// 64 x 64 Mono8 at 10^6 bytes a second: the link limits the rate to 244 frames a second.
const std::vector<feature_write> rate_input_start{
    {"ExposureAuto", "Off"},
    {"Width", "64"},
    {"Height", "64"},
    {"PixelFormat", "Mono8"},
    {"DeviceLinkThroughputLimit", "1000000"},
    {"DeviceLinkThroughputLimitMode", "On"},
    {"AcquisitionFrameRate", "1000"},
    {"ExposureTime", "100"},
};

// An upper limit far above the exposure of 50 frames a second, and the automatic exposure on.
const std::vector<feature_write> fixed_upper_limit{
    {"ExposureAutoUpperLimitAuto", "false"},
    {"ExposureAutoUpperLimit", "4000000"},
    {"ExposureTime", "20000"},
    {"ExposureAuto", "Continuous"},
};

void PrintTo(const rate_input_case& c, std::ostream* out)
{
    *out << c.name;
}

class ResultingFrameRateInput : public RemoteDevice, public testing::WithParamInterface<rate_input_case> {
protected:
    void apply(const std::vector<feature_write>& writes)
    {
        for (const auto& [feature, value] : writes) {
            const auto refused = value != nullptr ? features().set(feature, value) : features().execute(feature);
            ASSERT_EQ(refused, std::nullopt) << feature;
        }
    }
};

TEST_P(ResultingFrameRateInput, FollowsTheWrite)
{
    ASSERT_NO_FATAL_FAILURE(apply(rate_input_start));
    ASSERT_NO_FATAL_FAILURE(apply(GetParam().setup));
    const double before = frame_rate_of_inputs();
    EXPECT_NEAR(resulting_frame_rate(), before, before * 1e-6);
    ASSERT_NO_FATAL_FAILURE(apply(GetParam().change));
    const double after = frame_rate_of_inputs();
    ASSERT_GT(std::abs(after - before), before * 1e-3) << "the row leaves the rate where it was";
    EXPECT_NEAR(resulting_frame_rate(), after, after * 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, ResultingFrameRateInput,
    testing::Values(
        rate_input_case{"AcquisitionFrameRate", {}, {{"AcquisitionFrameRate", "100"}}},
        rate_input_case{"ExposureTime", {}, {{"ExposureTime", "20000"}}},
        rate_input_case{"DeviceLinkThroughputLimit", {}, {{"DeviceLinkThroughputLimit", "2000000"}}},
        rate_input_case{"DeviceLinkThroughputLimitMode", {}, {{"DeviceLinkThroughputLimitMode", "Off"}}},
        rate_input_case{"Width", {}, {{"Width", "128"}}},
        rate_input_case{"Height", {}, {{"Height", "32"}}},
        rate_input_case{"PixelFormat", {}, {{"PixelFormat", "Mono16"}}},
        rate_input_case{"ChunkModeActive", {}, {{"ChunkModeActive", "true"}}},
        rate_input_case{"ChunkEnable",
                        {{"ChunkModeActive", "true"}},
                        {{"ChunkSelector", "FrameID"}, {"ChunkEnable", "false"}}},
        // The automatic exposure moves ExposureTime into its limits.
        rate_input_case{"ExposureAuto", {{"ExposureAutoLowerLimit", "20000"}}, {{"ExposureAuto", "Continuous"}}},
        rate_input_case{"ExposureAutoLowerLimit",
                        {{"ExposureAuto", "Continuous"}},
                        {{"ExposureAutoLowerLimit", "20000"}}},
        rate_input_case{"ExposureAutoUpperLimit", fixed_upper_limit, {{"ExposureAutoUpperLimit", "2000"}}},
        rate_input_case{"ExposureAutoUpperLimitAuto", fixed_upper_limit, {{"ExposureAutoUpperLimitAuto", "true"}}},
        // The upper limit follows the frame period, and the exposure the upper limit.
        rate_input_case{"AcquisitionFrameRateUnderExposureAuto",
                        {{"AcquisitionFrameRate", "10"}, {"ExposureTime", "50000"}, {"ExposureAuto", "Continuous"}},
                        {{"AcquisitionFrameRate", "100"}}},
        rate_input_case{"UserSetLoad",
                        {{"AcquisitionFrameRate", "100"},
                         {"UserSetSelector", "UserSet1"},
                         {"UserSetSave", nullptr},
                         {"AcquisitionFrameRate", "1000"}},
                        {{"UserSetLoad", nullptr}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
