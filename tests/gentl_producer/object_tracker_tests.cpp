/*
 * Tests the count of live objects per type and the report written from it. A tracked object
 * registers with the core record that exists when it is constructed, so the fixture creates the
 * record before a test body runs, and objects built without one are not counted. The tracker
 * itself is also driven directly, to show that it keeps one slot per type name address and has a
 * fixed number of slots.
 */
#include "gentl_producer/CoreGlobals.h"
#include "gentl_producer/ObjectTracker.h"

#include "ProducerLog.h"

#include <GenTL/GenTL_producer_ext.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace GenTL::Producer {
namespace {

using Testing::logged_at;

// Named arrays, because the tracker tells types apart by the address of the name. Every object of
// a type must pass the same array or it would land in another slot.
constexpr char system_type[] = "SystemImpl";
constexpr char buffer_type[] = "Buffer";

struct TrackedSystem : Util::TrackedObject {
    TrackedSystem() : TrackedObject(system_type) {}
};
struct TrackedBuffer : Util::TrackedObject {
    TrackedBuffer() : TrackedObject(buffer_type) {}
};

// Provides a fresh core record for each test. Objects local to a test body are destroyed before
// TearDown, so they go while the record still exists.
class ObjectTrackerCountTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::lock_guard lock(core_mutex());
        get_core_globals();
    }
    void TearDown() override { destroy_core_globals(); }

    // Returns the total and the logged text from a single call, so that one comparison covers
    // both.
    static std::pair<uint64_t, std::string> count()
    {
        uint64_t total = 0;
        const std::string lines = logged_at(spdlog::level::debug, [&] { total = ObjectTrackerCount(); });
        return {total, lines};
    }
};

// The report's lines as the producer's logger writes them at debug level.
std::string debug_lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text += std::string("[VirtualCamera] [debug] ") + line + "\n";
    return text;
}

TEST_F(ObjectTrackerCountTest, CountsRiseAndFallWithLiveObjects)
{
    std::optional<TrackedSystem> system;
    system.emplace();
    EXPECT_EQ(count(), std::make_pair(uint64_t{1}, debug_lines({"1 objects left alive", "  SystemImpl: 1"})));
    {
        // Three buffers built in place join the one system, which makes 4. Lines follow the order
        // in which the types were first seen.
        std::vector<TrackedBuffer> buffers(3);
        EXPECT_EQ(count(), std::make_pair(uint64_t{4}, debug_lines({"4 objects left alive", "  SystemImpl: 1",
                                                                     "  Buffer: 3"})));
    }
    // A slot outlives its objects, so Buffer is still listed, with 0. Once the total reaches 0,
    // nothing is written at all.
    EXPECT_EQ(count(), std::make_pair(uint64_t{1}, debug_lines({"1 objects left alive", "  SystemImpl: 1",
                                                                 "  Buffer: 0"})));
    system.reset();
    EXPECT_EQ(count(), std::make_pair(uint64_t{0}, std::string()));
}

// Live objects are those of the modules a consumer holds open: nothing is written above debug level.
TEST_F(ObjectTrackerCountTest, LiveObjectsAreReportedOnlyAtDebugLevel)
{
    TrackedSystem system;
    for (const auto level : {spdlog::level::info, spdlog::level::warn}) {
        SCOPED_TRACE(spdlog::level::to_string_view(level).data());
        EXPECT_EQ(logged_at(level, [] { EXPECT_EQ(ObjectTrackerCount(), 1u); }), "");
    }
}

TEST_F(ObjectTrackerCountTest, ObjectsOfAnEarlierRecordAreNotSeen)
{
    destroy_core_globals();
    // Constructed while no record exists. The record created next starts empty and does not pick
    // up objects that are already alive.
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
    // Equal text in two separate arrays, so the addresses differ and each gets its own slot.
    static const char first[] = "Same";
    static const char second[] = "Same";
    ObjectTracker tracker;
    TrackedSystem object; // not tracked by any record; only its address is used
    tracker.add(first, &object);
    tracker.add(second, &object);
    // The same object is added to the first slot again and counted again: that slot holds 2, and
    // the second goes from 1 to 0 with the remove below.
    tracker.add(first, &object);
    tracker.remove(second, &object);
    EXPECT_EQ(logged_at(spdlog::level::debug, [&] { EXPECT_EQ(tracker.dump(), 2u); }),
              debug_lines({"2 objects left alive", "  Same: 2", "  Same: 0"}));
    tracker.remove(first, &object); // every occurrence goes
    EXPECT_EQ(logged_at(spdlog::level::debug, [&] { EXPECT_EQ(tracker.dump(), 0u); }), "");
}

TEST(ObjectTracker, ThirtyThirdTypeIsNotTracked)
{
    // One name more than there are slots. The names differ only by address, which is enough for
    // each to claim a slot of its own.
    static char names[ObjectTracker::slot_count + 1][4];
    ObjectTracker tracker;
    TrackedSystem object;
    for (auto& name : names)
        tracker.add(name, &object);
    // The add that finds no free slot is dropped silently, so slot_count + 1 adds give a total of
    // slot_count.
    EXPECT_EQ(tracker.dump(), ObjectTracker::slot_count);
    tracker.remove("unknown", &object); // unknown name: nothing happens
    EXPECT_EQ(tracker.dump(), ObjectTracker::slot_count);
}

} // namespace
} // namespace GenTL::Producer
