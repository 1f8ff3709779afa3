/*
 * Replays register writes against the device in a fixed order and checks which values it holds
 * afterwards, then looks at the same device through its GenApi features. A case of the
 * parameterized test is pure data: its writes go straight to the registers, past the ranges and
 * locks of the feature layer, and the expected registers are read back once the last write is
 * done. The order of the writes is therefore part of what a case tests. The tests at the end set
 * raw storage of an offset against the range and the locks that the feature layer adds.
 */
#include "RemoteDeviceFixture.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

using namespace GenTL;

namespace {

// A raw port value in the register's own width: bool registers hold 1 byte, enumerations 4, the
// exposure and gain limits 8 (double), AcquisitionFrameRate 4 (float).
using register_value = std::variant<uint8_t, int32_t, int64_t, float, double>;

// The type of the value decides how many bytes are transferred, so a literal has to be spelled in
// the register's own type: 50.0f for the 4-byte frame rate, 1000.0 for an 8-byte exposure limit,
// int32_t{640} for the width.
struct register_access {
    const char* register_name;
    register_value value;
};

constexpr int32_t off = 0;
constexpr int32_t continuous = 2;
// Zero switches the throughput limit on and one switches it off, the reverse of a boolean, which
// is easy to get wrong when a case is added.
constexpr int32_t limit_on = 0;
constexpr int32_t limit_off = 1;

// The name also becomes the suffix of the test's name, so it must be unique within the suite and
// hold letters, digits or underscores. States between two writes are not checked, just the state
// after the last one.
struct clamp_case {
    const char* name;
    std::vector<register_access> writes;
    std::vector<register_access> expected;
};

class AutoClamp : public RemoteDevice, public testing::WithParamInterface<clamp_case> {};

TEST_P(AutoClamp, HoldsTheValuesInsideTheirLimits)
{
    const auto& c = GetParam();
    // The init-capture gives the lambda a variable of its own, because C++17 does not let a lambda
    // capture a structured binding. A refused write ends the test, as the later values would mean
    // nothing without it.
    for (const auto& [name, value] : c.writes)
        ASSERT_EQ(std::visit([&, name = name](auto v) { return write(name, v); }, value), GC_ERR_SUCCESS) << name;
    for (const auto& [name, value] : c.expected) {
        std::visit(
            [&, name = name](auto expected) {
                // The expected value's type also picks the width of the read. A failed read leaves
                // just the lambda, so the loop still goes on to the other registers.
                decltype(expected) actual{};
                ASSERT_EQ(read(name, actual), GC_ERR_SUCCESS) << name;
                // Rates such as 1e6 / 30000 = 33.33 have no exact binary form, so floating-point
                // registers get a tolerance while integers must match exactly.
                if constexpr (std::is_floating_point_v<decltype(expected)>)
                    EXPECT_NEAR(actual, expected, 0.01) << name;
                else
                    EXPECT_EQ(actual, expected) << name;
            },
            value);
    }
}

// 640 x 480 Mono8: 307200 bytes a frame.
const std::vector<register_access> small_mono_frames{
    {"WidthRegister", int32_t{640}}, {"HeightRegister", int32_t{480}}, {"PixelFormatRegister", int32_t{0x01080001}}};

// Joins two write lists, with the right one applied after the left. The left list is taken by
// value, so a shared list such as the frame set-up stays unchanged for the next case.
std::vector<register_access> operator+(std::vector<register_access> a, const std::vector<register_access>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The frame rate comes last because it is the write that moves the limit: 50 frames a second leave
// 1e6 / 50 = 20000 for an exposure, less than the 30000 written just before. The throughput limit
// is off so that it cannot be what lowers the resulting rate.
const std::vector<register_access> exposure_auto_at_30000(int32_t mode)
{
    return {{"DeviceLinkThroughputLimitMode_Register", limit_off},
            {"ExposureAuto_Register", mode},
            {"ExposureAutoLowerLimit_Register", 1000.0},
            {"ExposureAutoUpperLimitAuto_Register", uint8_t{1}},
            {"ExposureTime_Register", 30000.0},
            {"AcquisitionFrameRateRegister", 50.0f}};
}

// The resulting rate is the smallest of three: the requested rate, 1e6 / exposure, and throughput
// limit / frame bytes. With 100 requested, an exposure of 20000 allows 50 and 3072000 / 307200
// allows 10, so 10 is expected. Where limits cross, the lower one wins: gain 30 falls to the upper
// limit 12, then rises to 20 when the lower limit passes it. Order matters between rate and
// exposure: written after the rate, an exposure of 20000 slows the rate to 50; written before it,
// the exposure is cut to 10000.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoClamp,
    testing::Values(
        clamp_case{"FrameRateLowersTheUpperLimitAndTheExposure",
                   exposure_auto_at_30000(continuous),
                   {{"ExposureAutoUpperLimit_Register", 20000.0},
                    {"ExposureTime_Register", 20000.0},
                    {"ResultingFrameRate_Reg", 50.0f}}},
        clamp_case{"AutoOffKeepsTheExposure",
                   exposure_auto_at_30000(off),
                   {{"ExposureAutoUpperLimit_Register", 20000.0},
                    {"ExposureTime_Register", 30000.0},
                    {"ResultingFrameRate_Reg", 1e6f / 30000.0f}}},
        // A period shorter than any exposure: the limit keeps to its own minimum, as the exposure does.
        clamp_case{"UpperLimitStaysInItsRangeAboveAMillionFramesASecond",
                   {{"ExposureAutoUpperLimitAuto_Register", uint8_t{1}},
                    {"ExposureAuto_Register", continuous},
                    {"AcquisitionFrameRateRegister", 2e6f}},
                   {{"ExposureAutoUpperLimit_Register", 1.0}, {"ExposureTime_Register", 1.0}}},
        clamp_case{"CrossedExposureLimitsTakeTheLower",
                   {{"ExposureAutoUpperLimitAuto_Register", uint8_t{0}},
                    {"ExposureAuto_Register", continuous},
                    {"ExposureAutoUpperLimit_Register", 400.0},
                    {"ExposureAutoLowerLimit_Register", 500.0}},
                   {{"ExposureTime_Register", 500.0}}},
        clamp_case{"GainFollowsTheUpperLimit",
                   {{"GainAuto_Register", continuous},
                    {"GainAutoLowerLimit_Register", 0.0},
                    {"Gain_Register", 30.0},
                    {"GainAutoUpperLimit_Register", 12.0}},
                   {{"Gain_Register", 12.0}}},
        clamp_case{"CrossedGainLimitsTakeTheLower",
                   {{"GainAuto_Register", continuous},
                    {"GainAutoLowerLimit_Register", 0.0},
                    {"Gain_Register", 30.0},
                    {"GainAutoUpperLimit_Register", 12.0},
                    {"GainAutoLowerLimit_Register", 20.0}},
                   {{"Gain_Register", 20.0}}},
        clamp_case{"GainAutoOffLeavesTheGain",
                   {{"GainAuto_Register", off}, {"Gain_Register", 30.0}, {"GainAutoUpperLimit_Register", 12.0}},
                   {{"Gain_Register", 30.0}}},
        clamp_case{"ExposureAfterTheFrameRateLimitsTheRate",
                   small_mono_frames + std::vector<register_access>{{"DeviceLinkThroughputLimitMode_Register", limit_off},
                                                                    {"AcquisitionFrameRateRegister", 100.0f},
                                                                    {"ExposureTime_Register", 20000.0}},
                   {{"ResultingFrameRate_Reg", 50.0f}}},
        // The default automatic exposure holds the exposure inside the new frame period.
        clamp_case{"FrameRateAfterTheExposureClampsTheExposure",
                   small_mono_frames + std::vector<register_access>{{"DeviceLinkThroughputLimitMode_Register", limit_off},
                                                                    {"ExposureTime_Register", 20000.0},
                                                                    {"AcquisitionFrameRateRegister", 100.0f}},
                   {{"ExposureTime_Register", 10000.0}, {"ResultingFrameRate_Reg", 100.0f}}},
        clamp_case{"ThroughputLimitLowersTheRateFurther",
                   small_mono_frames + std::vector<register_access>{{"AcquisitionFrameRateRegister", 100.0f},
                                                                    {"ExposureTime_Register", 20000.0},
                                                                    {"DeviceLinkThroughputLimit_Register", int64_t{3072000}},
                                                                    {"DeviceLinkThroughputLimitMode_Register", limit_on}},
                   {{"ResultingFrameRate_Reg", 10.0f}}},
        clamp_case{"ReferenceIsOnlyStored",
                   {{"ExposureAutoReference_Register", int32_t{77}}, {"ExposureTime_Register", 1234.0}},
                   {{"ExposureAutoReference_Register", int32_t{77}}, {"ExposureTime_Register", 1234.0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The register itself has no range: 8097, one past the feature's maximum, and both ends of int32_t
// must read back unchanged.
TEST_F(RemoteDevice, RawOffsetWritesStoreAnyValue)
{
    for (const int32_t value : {-8096, 8096, 8097, INT32_MIN, INT32_MAX}) {
        ASSERT_EQ(write("OffsetX_Register", value), GC_ERR_SUCCESS);
        int32_t stored = 0;
        ASSERT_EQ(read("OffsetX_Register", stored), GC_ERR_SUCCESS);
        EXPECT_EQ(stored, value);
    }
}

// A setter returns nothing on success and an error otherwise. The refused 8097 must not reach the
// register, so the last accepted value, 8096, is still there at the end.
TEST_F(RemoteDevice, GenApiHoldsOffsetXInItsRange)
{
    auto& camera = features();
    EXPECT_EQ(camera.set("OffsetX", "-8096"), std::nullopt);
    EXPECT_EQ(camera.set("OffsetX", "8096"), std::nullopt);
    EXPECT_NE(camera.set("OffsetX", "8097"), std::nullopt);
    EXPECT_EQ(camera.get_integer("OffsetX"), 8096);
}

// The first three checks rely on the automatic modes being on when the device is opened. Each lock
// has a switch of its own: turning ExposureAuto off frees the exposure time, while the upper limit
// is freed by ExposureAutoUpperLimitAuto.
TEST_F(RemoteDevice, GenApiLocksExposureAndGainWhileTheirAutoModeRuns)
{
    auto& camera = features();
    EXPECT_FALSE(camera.is_writable("ExposureTime"));
    EXPECT_FALSE(camera.is_writable("Gain"));
    EXPECT_FALSE(camera.is_writable("ExposureAutoUpperLimit"));
    ASSERT_EQ(camera.set("ExposureAuto", "Off"), std::nullopt);
    ASSERT_EQ(camera.set("GainAuto", "Off"), std::nullopt);
    ASSERT_EQ(camera.set("ExposureAutoUpperLimitAuto", "false"), std::nullopt);
    EXPECT_TRUE(camera.is_writable("ExposureTime"));
    EXPECT_TRUE(camera.is_writable("Gain"));
    EXPECT_TRUE(camera.is_writable("ExposureAutoUpperLimit"));
}

} // namespace
