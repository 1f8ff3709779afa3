/*
 * Exercises the map between opaque handles and shared objects: what a handle is, how repeated adds
 * pair with removes, what a lookup yields for dead or unknown handles, and what the dump logs and
 * returns. Most tests build a map of their own, while the HandleMapCount tests go through the core
 * record's map, which exists only as long as that record. The allocation functions defined here
 * replace the global ones for the whole test program, but they count only while the current thread
 * has switched counting on.
 */
#include "DebugOutput.h"
#include "StdRegex.h"
#include "gentl_producer/CoreGlobals.h"
#include "gentl_producer/HandleMap.h"
#include "gentl_producer/Logging.h"

#include "ProducerLog.h"

#include <GenTL/GenTL_producer_ext.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Counts the allocations of the thread that asks, to show what a lookup costs.
namespace {
// One flag and one counter per thread, so allocations made by other threads cannot disturb the
// measurement and no locking is needed inside operator new.
thread_local bool counting = false;
thread_local size_t allocations = 0;
} // namespace

// Uses malloc because a new expression in here would call itself. Memory from it must go back
// through free, so the delete operators below have to be replaced along with it.
void* operator new(size_t size)
{
    if (counting)
        ++allocations;
    // malloc(0) may return null, which would look like a failure, so a request for 0 bytes asks
    // for 1.
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
// Kept out of line: inlined next to the inlined operator new above, GCC 12 takes the free for a mismatched
// release of memory from new (-Wmismatched-new-delete).
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
// The compiler may pick the sized form, so it too must hand the memory to free.
[[gnu::noinline]] void operator delete(void* memory, size_t) noexcept { std::free(memory); }

namespace GenTL::Producer {
namespace {

using Testing::ContainsStdRegex;
using Testing::logged_at;
using testing::HasSubstr;

struct Target : IHandleTarget {};

TEST(HandleMap, HandleIsTheTargetsAddress)
{
    HandleMap map;
    auto target = std::make_shared<Target>();
    void* handle = map.add("system", target, handle_kind_system);
    // The comparison uses the base class pointer, because the handle is the address of the
    // IHandleTarget part, which in a class with several bases can differ from the object's own
    // address.
    EXPECT_EQ(handle, static_cast<IHandleTarget*>(target.get()));
    const HandleMap::Found found = map.lookup(handle);
    EXPECT_EQ(found.target, target);
    EXPECT_EQ(found.kind, handle_kind_system);
}

TEST(HandleMap, AddTwiceRemoveOnceLeavesOneEntry)
{
    init_logging("VirtualCamera");
    HandleMap map;
    auto target = std::make_shared<Target>();
    void* handle = map.add("if0", target, handle_kind_interface);
    EXPECT_EQ(map.add("if0", target, handle_kind_interface), handle);
    // Adds and removes are paired: after two adds and one remove the handle still resolves, and
    // only the second remove makes it unknown.
    map.remove(handle);
    EXPECT_EQ(map.lookup(handle).target, target);
    GenTL::Testing::capture_debug_output();
    EXPECT_EQ(map.dump_handle_map(), 1u);
    // The text is dropped, since only the returned count matters here.
    GenTL::Testing::captured_debug_output();
    map.remove(handle);
    EXPECT_EQ(map.lookup(handle).target, nullptr);
    map.remove(handle); // unknown: silent
    EXPECT_EQ(map.dump_handle_map(), 0u);
}

TEST(HandleMap, UnknownAndDestroyedObjectsLookUpEmpty)
{
    HandleMap map;
    auto target = std::make_shared<Target>();
    void* handle = map.add("dev0", target, handle_kind_device);
    // The map does not own its targets. Releasing the last outside reference ends the object, and
    // the handle then resolves to nothing although it was never removed.
    target.reset();
    const HandleMap::Found dead = map.lookup(handle);
    EXPECT_EQ(dead.target, nullptr);
    const HandleMap::Found unknown = map.lookup(reinterpret_cast<void*>(0x10));
    EXPECT_EQ(unknown.target, nullptr);
    EXPECT_EQ(unknown.kind, 0);
}

TEST(HandleMap, RemoveKeepsTheOrderOfTheOthers)
{
    init_logging("VirtualCamera");
    HandleMap map;
    auto a = std::make_shared<Target>();
    auto b = std::make_shared<Target>();
    auto c = std::make_shared<Target>();
    map.add("a", a, handle_kind_event);
    void* hb = map.add("b", b, handle_kind_event);
    map.add("c", c, handle_kind_event);
    map.remove(hb);
    const std::string lines = logged_at(spdlog::level::debug, [&] { map.dump_handle_map(); });
    EXPECT_LT(lines.find("  a @ "), lines.find("  c @ "));
    // The leading blanks matter: a bare b would also match the one in "[debug]".
    EXPECT_EQ(lines.find("  b "), std::string::npos);
}

TEST(HandleMap, DumpReportsAliveAndDeadEntries)
{
    init_logging("VirtualCamera");
    HandleMap map;
    auto system = std::make_shared<Target>();
    auto iface = std::make_shared<Target>();
    void* hsystem = map.add("system", system, handle_kind_system);
    map.add("if0", iface, handle_kind_interface);
    iface.reset();
    // Dead entries count too, so the dump returns 2 with one live and one destroyed target. Only
    // the live one is printed with an address.
    const std::string lines = logged_at(spdlog::level::debug, [&] { EXPECT_EQ(map.dump_handle_map(), 2u); });
    EXPECT_THAT(lines, ContainsStdRegex(R"(^\[VirtualCamera\] \[debug\] 2 handles left alive:)"));
    EXPECT_THAT(lines, HasSubstr(fmt::format("[debug]   system @ {}\n", fmt::ptr(hsystem))));
    EXPECT_THAT(lines, HasSubstr("[debug]   if0 (dead)\n"));
}

// Open handles, and one whose object is being destroyed, are what a consumer's open modules look like: the
// dump writes them only at debug level, so a logger at info, or at warn as the virtual system sets it, stays
// quiet; and an empty map writes nothing at all.
TEST(HandleMap, DumpWritesNothingAboveDebugOrWhenEmpty)
{
    HandleMap map;
    EXPECT_EQ(logged_at(spdlog::level::trace, [&] { EXPECT_EQ(map.dump_handle_map(), 0u); }), "");
    auto system = std::make_shared<Target>();
    auto iface = std::make_shared<Target>();
    map.add("system", system, handle_kind_system);
    map.add("if0", iface, handle_kind_interface);
    iface.reset();
    for (const auto level : {spdlog::level::info, spdlog::level::warn}) {
        SCOPED_TRACE(spdlog::level::to_string_view(level).data());
        // The level silences the text but not the result: the dump still returns 2.
        EXPECT_EQ(logged_at(level, [&] { EXPECT_EQ(map.dump_handle_map(), 2u); }), "");
    }
}

// A module removes its own handle when it goes; the last reference, taken by a lookup, must
// therefore be released outside the map's lock.
TEST(HandleMap, LastReferenceFromALookupIsReleasedOutsideTheLock)
{
    // Its destructor calls back into the map. If a lookup's last reference were dropped while the
    // map held a non-recursive lock, that call would deadlock. The cast gives remove the same
    // address that add returned as the handle.
    struct SelfRemoving : IHandleTarget {
        explicit SelfRemoving(HandleMap& map) : map(map) {}
        ~SelfRemoving() override { map.remove(static_cast<IHandleTarget*>(this)); }
        HandleMap& map;
    };
    // Declared before the object, so that it outlives it and the destructor can still reach it.
    HandleMap map;
    auto object = std::make_shared<SelfRemoving>(map);
    void* handle = map.add("dev0", object, handle_kind_device);
    {
        HandleMap::Found found = map.lookup(handle);
        // From here the lookup result holds the only reference, so the object is destroyed, and
        // removes itself, at the end of this block.
        object.reset();
        EXPECT_NE(found.target, nullptr);
    }
    EXPECT_EQ(map.lookup(handle).target, nullptr);
    EXPECT_EQ(map.dump_handle_map(), 0u);
}

TEST(HandleMap, LookupAllocatesNothingWhileTracingIsOff)
{
    init_logging("VirtualCamera");
    HandleMap map;
    auto target = std::make_shared<Target>();
    void* handle = map.add("system", target, handle_kind_system);
    // Reset after the setup, whose own allocations are not of interest.
    allocations = 0;
    counting = true;
    // The results are kept in plain bools and checked after counting ends, so that the test macros
    // cannot add allocations of their own.
    const bool found = map.lookup(handle).target != nullptr;
    const bool missing = map.lookup(nullptr).target == nullptr;
    counting = false;
    EXPECT_TRUE(found);
    EXPECT_TRUE(missing);
    EXPECT_EQ(allocations, 0u);
}

TEST(HandleMapCount, ZeroAndSilentWithoutCoreRecord)
{
    init_logging("VirtualCamera");
    GenTL::Testing::capture_debug_output();
    EXPECT_EQ(HandleMapCount(), 0u);
    // The target dies at once, but a dead entry would still be counted. A result of 0 therefore
    // shows that the add reached no map that HandleMapCount reads.
    get_handle_map()->add("lost", std::make_shared<Target>(), handle_kind_system);
    EXPECT_EQ(HandleMapCount(), 0u);
    EXPECT_EQ(GenTL::Testing::captured_debug_output(), "");
}

TEST(HandleMapCount, ReportsTheCoreRecordsMap)
{
    init_logging("VirtualCamera");
    {
        // The record is created under the core mutex, and the block releases it before the map is
        // used.
        std::lock_guard lock(core_mutex());
        get_core_globals();
    }
    auto target = std::make_shared<Target>();
    get_handle_map()->add("system", target, handle_kind_system);
    EXPECT_THAT(logged_at(spdlog::level::debug, [] { EXPECT_EQ(HandleMapCount(), 1u); }),
                HasSubstr("] 1 handles left alive:\n"));
    destroy_core_globals();
    // The count drops to 0 although the target is still alive and was never removed, because the
    // map went with the record.
    EXPECT_EQ(HandleMapCount(), 0u);
}

} // namespace
} // namespace GenTL::Producer
