/*
 * Tests a single device record: its default values, the automatic adjustment of exposure and gain,
 * its flags, its renewal after a reset, and snapshots taken during writes. A record holds a
 * current property set beside three stored user sets. Readers get copies, while changes go through
 * callbacks or replace a whole set. Renewal builds a second record that keeps the identity and
 * user sets but starts with fresh flags and runtime state.
 */
#include "virtual_camera/RegisteredDevice.h"

#include <gtest/gtest.h>

#include <thread>

namespace VirtualCamera {
namespace {

// Gives all records the same model and serial number, so they differ by identifier alone.
GenTL::Producer::DeviceInfo identity(const std::string& id)
{
    GenTL::Producer::DeviceInfo info;
    info.id = id;
    // Appended rather than assigned: GCC 12 warns falsely (-Wrestrict) on assigning a literal here.
    info.model.append("M");
    info.serial_number.append("S");
    return info;
}

TEST(DeviceRecord, FreshRecordHoldsTheDefaults)
{
    registered_device device(identity("d"));
    const device_properties p = device.properties();
    EXPECT_EQ(p.Width, 1920);
    EXPECT_EQ(p.Height, 1080);
    EXPECT_EQ(p.PixelFormat, 0x02180015u);
    EXPECT_FLOAT_EQ(p.AcquisitionFrameRate, 30.0f);
    EXPECT_DOUBLE_EQ(p.ExposureTime, 10000.0);
    // The automatic upper exposure limit is the frame period from the start, not the feature's maximum.
    EXPECT_TRUE(p.ExposureAutoUpperLimitAuto);
    // Divided in float and then widened, to round as the device's value does; a division in double
    // would give a slightly different number.
    EXPECT_DOUBLE_EQ(p.ExposureAutoUpperLimit, static_cast<double>(1e6f / 30.0f));
    EXPECT_EQ(p.ExposureAuto, 2);
    EXPECT_EQ(p.GainAuto, 2);
    EXPECT_FALSE(p.ChunkModeActive);
    EXPECT_TRUE(p.ChunkFrameIDActive);
    EXPECT_TRUE(p.ChunkTimeStampActive);
    EXPECT_TRUE(p.GeneratorTransformEnable);
    EXPECT_EQ(p.DeviceLinkThroughputLimit, 1250000000);
    EXPECT_FLOAT_EQ(p.VignetteParamAmount, 0.5f);
    EXPECT_FLOAT_EQ(p.VignetteParamOuterOffset, 0.9f);
    EXPECT_EQ(device.runtime().change_counter.load(), 1u);
    EXPECT_FLOAT_EQ(device.effective_frame_rate(), 30.0f);
    EXPECT_FALSE(device.test_values());
    EXPECT_TRUE(device.live());
    const user_set_slots sets = device.user_sets();
    EXPECT_EQ(sets.UserSetDefault, 0);
    EXPECT_FALSE(sets.user_sets_dirty);
    // The stored sets equal plain default properties.
    for (const device_properties& set : sets.user_sets)
        EXPECT_EQ(set, device_properties{});
}

// A set replaced whole is held as after writes of the features it follows.
TEST(DeviceRecord, AutoStepsHoldExposureAndGainAndSetTheRate)
{
    registered_device device(identity("d"));
    device.with_properties([](device_properties& p) {
        p.Width = 64;
        p.Height = 64;
        p.PixelFormat = 0x01080001; // Mono8
        p.AcquisitionFrameRate = 500.0f;
        p.Gain = 30.0;
        p.GainAutoUpperLimit = 12.0;
    });
    // At 500 frames per second the period is 1e6 / 500 = 2000 microseconds. The default exposure
    // of 10000 is brought down to that, and the gain of 30 to its limit of 12.
    device.run_auto_steps();
    const device_properties p = device.properties();
    EXPECT_DOUBLE_EQ(p.ExposureAutoUpperLimit, 2000.0);
    EXPECT_DOUBLE_EQ(p.ExposureTime, 2000.0);
    EXPECT_DOUBLE_EQ(p.Gain, 12.0);
    EXPECT_FLOAT_EQ(device.effective_frame_rate(), 500.0f);
}

TEST(DeviceRecord, CopyTakesSourcePathAndVignetting)
{
    device_properties source;
    source.GeneratorSourcePath = "/images";
    source.VignetteParamPower = 3.0f;
    source.VignetteParamInnerOffset = 0.2f;
    device_properties copy;
    copy = source;
    EXPECT_EQ(copy, source);
    copy = copy; // self-assignment keeps the record
    EXPECT_EQ(copy.GeneratorSourcePath, "/images");
}

TEST(DeviceRecord, FlagsAreNeverCleared)
{
    registered_device device(identity("d"));
    device.mark_reset_pending();
    EXPECT_TRUE(device.reset_pending());
    EXPECT_FALSE(device.live());
    // The second mark adds to the first: both flags are set afterwards, and either one is enough
    // to make the record no longer live.
    device.mark_removed();
    EXPECT_TRUE(device.removed());
    EXPECT_TRUE(device.reset_pending());
}

struct RenewCase {
    int32_t user_set_default;
    int32_t expected_width; // of the renewed device's current set
};

class DeviceRenewal : public ::testing::TestWithParam<RenewCase> {};

// Sets 1 and 2 hold widths 640 and 320; out-of-range selectors start from the defaults.
TEST_P(DeviceRenewal, CurrentSetComesFromTheNamedUserSet)
{
    registered_device device(identity("d"));
    // Test values, a counter of 7 and a current width of 100 all differ from a fresh record, so
    // anything wrongly carried over by renew would show.
    device.set_test_values(true);
    device.runtime().change_counter = 7;
    device.with_user_sets([](user_set_slots& slots, device_properties& current) {
        slots.user_sets[1].Width = 640;
        slots.user_sets[2].Width = 320;
        slots.user_sets_dirty = true;
        slots.UserSetDefault = GetParam().user_set_default;
        current.Width = 100;
    });
    const std::shared_ptr<registered_device> renewed = device.renew();
    EXPECT_EQ(renewed->info(), device.info());
    EXPECT_EQ(renewed->properties().Width, GetParam().expected_width);
    EXPECT_FALSE(renewed->test_values());
    EXPECT_TRUE(renewed->live());
    EXPECT_EQ(renewed->runtime().change_counter.load(), 1u);
    const user_set_slots sets = renewed->user_sets();
    // The selector is kept as written, even when out of range; only the choice of the starting set
    // falls back to the defaults.
    EXPECT_EQ(sets.UserSetDefault, GetParam().user_set_default);
    EXPECT_TRUE(sets.user_sets_dirty);
    EXPECT_EQ(sets.user_sets[1].Width, 640);
    EXPECT_EQ(sets.user_sets[2].Width, 320);
}

// Selector 0 gives 1920 because slot 0 was left at its defaults. 3, -1 and 1000 lie outside 0 to 2
// and give 1920 through the fallback.
INSTANTIATE_TEST_SUITE_P(Selectors, DeviceRenewal,
                         ::testing::Values(RenewCase{0, 1920}, RenewCase{1, 640}, RenewCase{2, 320},
                                           RenewCase{3, 1920}, RenewCase{-1, 1920}, RenewCase{1000, 1920}));

// A writer replaces the whole set while a reader takes snapshots: no snapshot is half written.
TEST(DeviceRecord, SnapshotsNeverSeeHalfWrittenSets)
{
    registered_device device(identity("d"));
    device_properties a;
    a.Width = 1;
    // Width and path identify each set, and the paths differ in length, so a snapshot mixing parts
    // of both would fail the comparison.
    a.GeneratorSourcePath = std::string(200, 'a');
    device_properties b;
    b.Width = 2;
    b.GeneratorSourcePath = std::string(300, 'b');
    // Declared after the device and both sets, so its destructor requests a stop and joins before
    // they are destroyed, even when an assertion leaves the test early.
    std::jthread writer([&](std::stop_token stop) {
        for (int i = 0; !stop.stop_requested() && i < 20000; ++i)
            device.set_properties(i % 2 ? a : b);
    });
    for (int i = 0; i < 20000; ++i) {
        const device_properties seen = device.properties();
        // Snapshots taken before the first write have the default width of 1920 and match neither
        // branch.
        if (seen.Width == 1) {
            ASSERT_EQ(seen, a);
        } else if (seen.Width == 2) {
            ASSERT_EQ(seen, b);
        }
    }
}

} // namespace
} // namespace VirtualCamera
