#include "fake_pacing_clock.h"

#include "virtual_camera/FramePacing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using VirtualCamera::frame_pacer;
using VirtualCamera::wake_margin;
using fake_clock = pacing_test::fake_pacing_clock;
using pacing_test::ms;
using pacing_test::us;

TEST(FramePacer, SleepsToTheMarginBeforeTheDeadlineAndSpinsTheRest)
{
    fake_clock clock;
    frame_pacer pacer{clock};
    EXPECT_TRUE(pacer.wait_until(10 * ms));
    EXPECT_EQ(clock.wakes, std::vector<int64_t>{10 * ms - wake_margin::ceiling_ns});
    // It spun until a reading reached the deadline, and no further.
    EXPECT_GE(clock.last_reading_ns, 10 * ms);
    EXPECT_LT(clock.last_reading_ns, 10 * ms + clock.spin_step_ns);
}

// Slot after slot at 1000 fps: each wait ends at its own deadline, whatever the margin learned meanwhile, and a
// wake that comes after the next deadline leaves that frame no sleep, so the rate catches up.
TEST(FramePacer, EveryFrameWaitsForItsOwnAbsoluteDeadline)
{
    fake_clock clock;
    frame_pacer pacer{clock};
    clock.lateness_ns = 50 * us;
    for (int64_t slot = 1; slot <= 20; ++slot) {
        const int64_t margin = pacer.margin_ns();
        ASSERT_TRUE(pacer.wait_until(slot * ms));
        ASSERT_EQ(clock.wakes.size(), static_cast<std::size_t>(slot)) << "no sleep before slot " << slot;
        ASSERT_EQ(clock.wakes.back(), slot * ms - margin) << slot;
        ASSERT_GE(clock.last_reading_ns, slot * ms) << slot;
        ASSERT_LT(clock.last_reading_ns, slot * ms + clock.spin_step_ns) << slot;
    }
    clock.lateness_ns = 2500 * us; // the sleep before slot 21 ends after slot 22 is due
    pacer.wait_until(21 * ms);
    const auto sleeps = clock.wakes.size();
    pacer.wait_until(22 * ms);
    pacer.wait_until(23 * ms);
    EXPECT_EQ(clock.wakes.size(), sleeps) << "slots 22 and 23 were due on return";
    pacer.wait_until(24 * ms);
    EXPECT_EQ(clock.wakes.size(), sleeps + 1);
}

TEST(FramePacer, ADeadlineWithinTheMarginIsSpunWithoutSleeping)
{
    fake_clock clock;
    frame_pacer pacer{clock};
    EXPECT_TRUE(pacer.wait_until(wake_margin::ceiling_ns - 1));
    EXPECT_TRUE(clock.wakes.empty());
    EXPECT_GE(clock.last_reading_ns, wake_margin::ceiling_ns - 1);
}

TEST(FramePacer, AnInterruptedSleepReturnsAtOnceWithoutLearning)
{
    fake_clock clock;
    clock.interrupt_in_sleep = true;
    frame_pacer pacer{clock};
    EXPECT_FALSE(pacer.wait_until(1 * ms));
    EXPECT_EQ(clock.wakes.size(), 1u);
    EXPECT_LT(clock.last_reading_ns, 1 * ms - wake_margin::ceiling_ns);
    EXPECT_EQ(pacer.margin_ns(), wake_margin::ceiling_ns);
}

TEST(FramePacer, AnInterruptedSpinReturnsAtOnce)
{
    fake_clock clock;
    clock.interrupt_at_ns = 1 * ms - 50 * us;
    frame_pacer pacer{clock};
    EXPECT_FALSE(pacer.wait_until(1 * ms));
    EXPECT_LT(clock.last_reading_ns, 1 * ms - 50 * us + 2 * clock.spin_step_ns);
}

// The margin after a run of wakes whose lateness repeats `pattern`.
struct margin_case {
    std::string name;
    std::vector<int64_t> pattern;
    int64_t lowest_ns;
    int64_t highest_ns;
};

class WakeMargin : public testing::TestWithParam<margin_case> {};

TEST_P(WakeMargin, FollowsTheLatenessOfTheWakes)
{
    const margin_case& c = GetParam();
    wake_margin margin;
    EXPECT_EQ(margin.ns(), wake_margin::ceiling_ns);
    for (int repeat = 0; repeat < 1000; ++repeat)
        for (const int64_t lateness : c.pattern)
            margin.observe(lateness);
    EXPECT_GE(margin.ns(), c.lowest_ns);
    EXPECT_LE(margin.ns(), c.highest_ns);
}

std::vector<int64_t> one_late_wake_in(int wakes, int64_t usual_ns, int64_t late_ns)
{
    std::vector<int64_t> pattern(static_cast<std::size_t>(wakes), usual_ns);
    pattern.front() = late_ns;
    return pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WakeMargin,
    testing::Values(
        margin_case{"InTimeDownToTheFloor", {0}, wake_margin::floor_ns, wake_margin::floor_ns},
        margin_case{"LaterThanTheCeilingHeldThere", {3 * ms}, wake_margin::ceiling_ns, wake_margin::ceiling_ns},
        margin_case{"SteadyLatenessCovered", {60 * us}, 59 * us, 60 * us + wake_margin::raise_step_ns},
        // Beyond the 95th percentile: one wake in forty stays late, the margin covers the others.
        margin_case{"OneLateWakeInFortyNotCovered", one_late_wake_in(40, 30 * us, 150 * us), 29 * us, 49 * us},
        // Within it: one wake in ten is covered too.
        margin_case{"OneLateWakeInTenCovered", one_late_wake_in(10, 30 * us, 150 * us), 140 * us, 169 * us}),
    [](const auto& info) { return info.param.name; });

} // namespace
