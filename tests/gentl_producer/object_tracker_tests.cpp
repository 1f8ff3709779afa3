#include "gentl_producer/CoreGlobals.h"
#include "gentl_producer/ObjectTracker.h"

#include <GenTL/GenTL_producer_ext.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace GenTL::Producer {
namespace {

constexpr char system_type[] = "SystemImpl";
constexpr char buffer_type[] = "Buffer";

struct TrackedSystem : Util::TrackedObject {
    TrackedSystem() : TrackedObject(system_type) {}
};
struct TrackedBuffer : Util::TrackedObject {
    TrackedBuffer() : TrackedObject(buffer_type) {}
};

class ObjectTrackerCountTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::lock_guard lock(core_mutex());
        get_core_globals();
    }
    void TearDown() override { destroy_core_globals(); }

    static std::pair<uint64_t, std::string> count()
    {
        testing::internal::CaptureStderr();
        const uint64_t total = ObjectTrackerCount();
        return {total, testing::internal::GetCapturedStderr()};
    }
};

TEST_F(ObjectTrackerCountTest, CountsRiseAndFallWithLiveObjects)
{
    std::optional<TrackedSystem> system;
    system.emplace();
    EXPECT_EQ(count(), std::make_pair(uint64_t{1}, std::string("1 objects left alive\n  SystemImpl: 1\n")));
    {
        std::vector<TrackedBuffer> buffers(3);
        EXPECT_EQ(count(), std::make_pair(uint64_t{4},
                                          std::string("4 objects left alive\n  SystemImpl: 1\n  Buffer: 3\n")));
    }
    EXPECT_EQ(count(), std::make_pair(uint64_t{1}, std::string("1 objects left alive\n  SystemImpl: 1\n  Buffer: 0\n")));
    system.reset();
    EXPECT_EQ(count(), std::make_pair(uint64_t{0}, std::string()));
}

TEST_F(ObjectTrackerCountTest, ObjectsOfAnEarlierRecordAreNotSeen)
{
    destroy_core_globals();
    TrackedSystem untracked;
    {
        std::lock_guard lock(core_mutex());
        get_core_globals();
    }
    EXPECT_EQ(count().first, 0u);
}

TEST(ObjectTrackerCount, ZeroAndSilentWithoutCoreRecord)
{
    TrackedSystem untracked;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ObjectTrackerCount(), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ObjectTracker, SlotsAreKeyedByTextAddress)
{
    static const char first[] = "Same";
    static const char second[] = "Same";
    ObjectTracker tracker;
    TrackedSystem object; // not tracked by any record; only its address is used
    tracker.add(first, &object);
    tracker.add(second, &object);
    tracker.add(first, &object);
    tracker.remove(second, &object);
    testing::internal::CaptureStderr();
    EXPECT_EQ(tracker.dump(), 2u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "2 objects left alive\n  Same: 2\n  Same: 0\n");
    tracker.remove(first, &object); // every occurrence goes
    testing::internal::CaptureStderr();
    EXPECT_EQ(tracker.dump(), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ObjectTracker, ThirtyThirdTypeIsNotTracked)
{
    static char names[ObjectTracker::slot_count + 1][4];
    ObjectTracker tracker;
    TrackedSystem object;
    for (auto& name : names)
        tracker.add(name, &object);
    testing::internal::CaptureStderr();
    EXPECT_EQ(tracker.dump(), ObjectTracker::slot_count);
    testing::internal::GetCapturedStderr();
    tracker.remove("unknown", &object); // unknown name: nothing happens
    testing::internal::CaptureStderr();
    EXPECT_EQ(tracker.dump(), ObjectTracker::slot_count);
    testing::internal::GetCapturedStderr();
}

} // namespace
} // namespace GenTL::Producer
