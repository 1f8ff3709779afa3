/*
 * Checks that a module's registrations, its events and the handle map stay in step, without going
 * through the exports. RegisterEvent creates an event and adds it to the map, fire pushes into it,
 * and UnregisterEvent or the module's destruction closes it and removes its handle. Tests that use
 * an event after closing keep the shared pointer from lookup, since its handle no longer resolves
 * by then.
 */
#include "event_fixture_module.h"

#include "gentl_producer/CoreGlobals.h"
#include "gentl_producer/HandleMap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace EventsTest;

// A core record of its own, so that registrations reach a handle map.
class EventSourceTest : public ::testing::Test {
protected:
    EventSourceTest() { get_core_globals(); }
    // This body runs before the module member is destroyed, so an event still registered at the
    // end of a test is closed after the core globals are gone.
    ~EventSourceTest() override { destroy_core_globals(); }

    static HandleMap::Found lookup(EVENT_HANDLE handle) { return get_handle_map()->lookup(handle); }

    // Polls the event behind a handle without using the map, so it also works on a closed event as
    // long as someone keeps it alive. The handle is the address of the IHandleTarget part, so the
    // cast must go back to that type first; a direct cast to IEvent would skip any pointer
    // adjustment.
    static Error get_data(EVENT_HANDLE handle)
    {
        GenApiEventData record;
        size_t size = sizeof record;
        return static_cast<IEvent*>(static_cast<IHandleTarget*>(handle))->GetData(&record, &size, 0);
    }

    FixtureModule module;
};

TEST_F(EventSourceTest, RegisterAddsTheEventUnderItsHandle)
{
    EVENT_HANDLE handle = nullptr;
    ASSERT_TRUE(module.RegisterEvent(EVENT_MODULE, &handle).ok());
    const HandleMap::Found found = lookup(handle);
    ASSERT_NE(found.target, nullptr);
    EXPECT_EQ(found.kind, handle_kind_event);
    // The handle's value is the address of the target itself, which the casts in get_data depend
    // on.
    EXPECT_EQ(static_cast<void*>(found.target.get()), handle);
    EXPECT_NE(dynamic_cast<GenApiEvent*>(found.target.get()), nullptr);
}

TEST_F(EventSourceTest, RegistrationRefusals)
{
    EVENT_HANDLE first = nullptr;
    ASSERT_TRUE(module.RegisterEvent(EVENT_MODULE, &first).ok());
    // A null phEvent is refused before the type is considered, so even the unsupported
    // EVENT_FEATURE_CHANGE reports it. EVENT_REMOTE_DEVICE has no registered event here, but its
    // factory returns null, and that too ends in GC_ERR_RESOURCE_IN_USE.
    struct Case {
        EVENT_TYPE type;
        bool handle_given;
        GC_ERROR code;
        std::string message;
    } cases[] = {
        {EVENT_MODULE, false, GC_ERR_INVALID_PARAMETER, "phEvent == nullptr"},
        {EVENT_FEATURE_CHANGE, false, GC_ERR_INVALID_PARAMETER, "phEvent == nullptr"},
        {EVENT_MODULE, true, GC_ERR_RESOURCE_IN_USE, ""},
        {EVENT_REMOTE_DEVICE, true, GC_ERR_RESOURCE_IN_USE, ""},
        {EVENT_NEW_BUFFER, true, GC_ERR_NOT_IMPLEMENTED, ""},
        {EVENT_FEATURE_INVALIDATE, true, GC_ERR_NOT_IMPLEMENTED, ""},
        {EVENT_FEATURE_CHANGE, true, GC_ERR_NOT_IMPLEMENTED, ""},
        {EVENT_CUSTOM_ID, true, GC_ERR_NOT_IMPLEMENTED, ""},
    };
    for (const Case& c : cases) {
        EVENT_HANDLE handle = nullptr;
        const Error error = module.RegisterEvent(c.type, c.handle_given ? &handle : nullptr);
        EXPECT_EQ(error.code(), c.code) << c.type;
        EXPECT_EQ(error.message(), c.message) << c.type;
        EXPECT_EQ(handle, nullptr);
    }
    // The refused second registration must not have pushed the first event out of the map.
    EXPECT_NE(lookup(first).target, nullptr);
}

TEST_F(EventSourceTest, UnregisterClosesTheEventAndDropsItsHandle)
{
    EVENT_HANDLE handle = nullptr;
    ASSERT_TRUE(module.RegisterEvent(EVENT_MODULE, &handle).ok());
    // Keeps the event alive once the module and the map have let go of it, so that it can still be
    // polled below.
    const std::shared_ptr<IHandleTarget> held = lookup(handle).target;
    // Leaves a record in the queue, so the abort below shows that closing wins over waiting data.
    module.fire(0x4001);

    ASSERT_TRUE(module.UnregisterEvent(EVENT_MODULE).ok());
    EXPECT_EQ(lookup(handle).target, nullptr);
    const Error closed = get_data(held.get());
    EXPECT_EQ(closed.code(), GC_ERR_ABORT);
    EXPECT_EQ(closed.message(), "Event closed by parent.");

    const Error again = module.UnregisterEvent(EVENT_MODULE);
    EXPECT_EQ(again.code(), GC_ERR_NOT_INITIALIZED);
    EXPECT_EQ(again.message(), "Event was not registered previously");
    EXPECT_EQ(module.UnregisterEvent(EVENT_FEATURE_CHANGE).code(), GC_ERR_NOT_IMPLEMENTED);
    // The module offers this type but it was never registered, which gives the same code as
    // unregistering twice.
    EXPECT_EQ(module.UnregisterEvent(EVENT_ERROR).code(), GC_ERR_NOT_INITIALIZED);
}

TEST_F(EventSourceTest, EveryRegistrationMakesAFreshEvent)
{
    EVENT_HANDLE first = nullptr;
    ASSERT_TRUE(module.RegisterEvent(EVENT_MODULE, &first).ok());
    module.fire(1);
    ASSERT_TRUE(module.UnregisterEvent(EVENT_MODULE).ok());
    // No event is registered at this moment, so fire finds an empty slot and id 2 is dropped, not
    // saved for the next registration.
    module.fire(2);

    EVENT_HANDLE second = nullptr;
    ASSERT_TRUE(module.RegisterEvent(EVENT_MODULE, &second).ok());
    INFO_DATATYPE type = 0;
    // Starts at 99 so that a call that writes nothing cannot pass for a count of zero.
    uint64_t fired = 99;
    size_t size = sizeof fired;
    ASSERT_TRUE(static_cast<GenApiEvent*>(static_cast<IHandleTarget*>(second))
                    ->GetInfo(EVENT_NUM_FIRED, &type, &fired, &size)
                    .ok());
    EXPECT_EQ(fired, 0u);
    EXPECT_EQ(get_data(second).code(), GC_ERR_TIMEOUT);
}

TEST_F(EventSourceTest, DestroyingTheModuleClosesItsEvents)
{
    // A module of its own, because the fixture's member lives until the test object is destroyed
    // and could not be reset while the map is still being checked.
    auto owner = std::make_unique<FixtureModule>();
    EVENT_HANDLE module_event = nullptr;
    EVENT_HANDLE error_event = nullptr;
    ASSERT_TRUE(owner->RegisterEvent(EVENT_MODULE, &module_event).ok());
    ASSERT_TRUE(owner->RegisterEvent(EVENT_ERROR, &error_event).ok());
    const std::shared_ptr<IHandleTarget> held = lookup(module_event).target;
    owner->fire(0x3001);

    owner.reset();
    EXPECT_EQ(lookup(module_event).target, nullptr);
    EXPECT_EQ(lookup(error_event).target, nullptr);
    // The fixture's own module has registered nothing in this test, so the map must be empty once
    // the owner is gone.
    EXPECT_EQ(get_handle_map()->dump_handle_map(), 0u);
    EXPECT_EQ(get_data(held.get()).message(), "Event closed by parent.");
}

} // namespace
