// The generic system module through the transport-layer exports.
#include "ApiTest.h"

#include "gentl_producer/GenApiEvent.h"

#include <algorithm>

namespace ModulesTest {
namespace {

// Works on the system handle of the base fixture and opens no interface in advance, so a test
// starts with a single handle in the map.
class SystemModule : public ApiTest {
protected:
    uint32_t interface_count()
    {
        // No test expects 99 interfaces, so a count that was not written is noticed.
        uint32_t count = 99;
        EXPECT_EQ(TLGetNumInterfaces(hTL, &count), GC_ERR_SUCCESS);
        return count;
    }

    bool update()
    {
        bool8_t changed = true; // a false answer is then surely written
        EXPECT_EQ(TLUpdateInterfaceList(hTL, &changed, 0), GC_ERR_SUCCESS);
        return changed != 0;
    }
};

TEST_F(SystemModule, UpdateReportsWhetherTheListChanged)
{
    EXPECT_EQ(interface_count(), 2u); // listed once by TLOpen
    EXPECT_FALSE(update());
    // The same records in another order count as a changed list. Afterwards "if0" is the last
    // record.
    std::reverse(world().interfaces.begin(), world().interfaces.end());
    EXPECT_TRUE(update());
    EXPECT_FALSE(update());
    // The change sits deep inside a record, in a list of subnets, so the comparison has to include
    // nested data and not just the ids.
    world().interfaces.back().gev.subnets.push_back({0x0A000001, 0xFFFFFF00});
    EXPECT_TRUE(update());
    world().interfaces.push_back(make_interface("if2", "Custom"));
    EXPECT_TRUE(update());
    // Two interfaces from the start and the added "if2" make three.
    EXPECT_EQ(interface_count(), 3u);
    EXPECT_EQ(TLUpdateInterfaceList(hTL, nullptr, 0), GC_ERR_SUCCESS);
}

TEST_F(SystemModule, HookErrorComesBackUnchangedAndTheOldListStays)
{
    // One interface is taken away before the failing update, so a count of 1 would reveal that the
    // new list was adopted in spite of the error.
    world().interfaces.pop_back();
    world().enumerate_interfaces_error = Error(GC_ERR_IO, "enumeration failed");
    bool8_t changed = false; // the changed list would set it
    EXPECT_EQ(TLUpdateInterfaceList(hTL, &changed, 0), GC_ERR_IO);
    expect_last_error(GC_ERR_IO, "enumeration failed");
    EXPECT_FALSE(changed);
    EXPECT_EQ(interface_count(), 2u);
}

TEST_F(SystemModule, InterfaceIdsAndInfoComeFromTheList)
{
    size_t size = 0;
    EXPECT_EQ(TLGetInterfaceID(hTL, 0, nullptr, &size), GC_ERR_SUCCESS);
    // Three characters of "if0" and the terminating NUL.
    EXPECT_EQ(size, 4u);
    char id[4] = {};
    EXPECT_EQ(TLGetInterfaceID(hTL, 1, id, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(id, "if1");
    // Two interfaces are listed, so index 2 is the first beyond the end.
    EXPECT_EQ(TLGetInterfaceID(hTL, 2, id, &size), GC_ERR_INVALID_INDEX);
    expect_last_error(GC_ERR_INVALID_INDEX, "iIndex >= numIfaces");

    const auto info = [&](const char* sIfaceID, INTERFACE_INFO_CMD command) {
        return text_answer([&](INFO_DATATYPE* type, void* buffer, size_t* size) {
            return TLGetInterfaceInfo(hTL, sIfaceID, command, type, buffer, size);
        });
    };
    EXPECT_EQ(info("if0", INTERFACE_INFO_ID), "if0");
    EXPECT_EQ(info("if0", INTERFACE_INFO_DISPLAYNAME), "if0 display");
    // Each interface answers with its own type: "if1" is U3V here, while "if0" is GEV.
    EXPECT_EQ(info("if1", INTERFACE_INFO_TLTYPE), "U3V");
}

TEST_F(SystemModule, InterfaceInfoRefusals)
{
    struct Case {
        const char* id;
        INTERFACE_INFO_CMD command;
        GC_ERROR code;
        const char* text;
    };
    // "if" is shorter than a listed id and "if00" is longer, so a comparison of beginnings in
    // either direction would be caught.
    const Case cases[] = {
        {nullptr, INTERFACE_INFO_ID, GC_ERR_INVALID_ID, "sIfaceID == nullptr"},
        {"if", INTERFACE_INFO_ID, GC_ERR_INVALID_ID, "Unknown sIfaceID"},
        {"if00", INTERFACE_INFO_ID, GC_ERR_INVALID_ID, "Unknown sIfaceID"},
        {"if0", INTERFACE_INFO_CUSTOM_ID, GC_ERR_NOT_IMPLEMENTED, "Function is not implemented"},
    };
    for (const Case& c : cases) {
        INFO_DATATYPE type = 0;
        size_t size = 0;
        EXPECT_EQ(TLGetInterfaceInfo(hTL, c.id, c.command, &type, nullptr, &size), c.code);
        expect_last_error(c.code, c.text);
    }
}

TEST_F(SystemModule, OpenInterfaceRefusals)
{
    IF_HANDLE hIface = nullptr;
    EXPECT_EQ(TLOpenInterface(hTL, nullptr, &hIface), GC_ERR_INVALID_ID);
    expect_last_error(GC_ERR_INVALID_ID, "sIfaceID == nullptr");
    // The id is unknown as well, yet the missing output pointer is what gets reported: it is
    // checked before the id is looked up.
    EXPECT_EQ(TLOpenInterface(hTL, "unknown", nullptr), GC_ERR_INVALID_PARAMETER);
    expect_last_error(GC_ERR_INVALID_PARAMETER, "phInterface == nullptr");
    world().interfaces.push_back(make_interface("if2", "Custom")); // offered, but not listed yet
    // Opening uses the list from the last update and does not enumerate again.
    EXPECT_EQ(TLOpenInterface(hTL, "if2", &hIface), GC_ERR_INVALID_ID);
    expect_last_error(GC_ERR_INVALID_ID, "Unknown sIfaceID");
    EXPECT_EQ(hIface, nullptr);
}

TEST_F(SystemModule, InterfaceOpensOnceUntilClosed)
{
    IF_HANDLE first = open_interface("if0");
    IF_HANDLE again = nullptr;
    EXPECT_EQ(TLOpenInterface(hTL, "if0", &again), GC_ERR_RESOURCE_IN_USE);
    expect_last_error(GC_ERR_RESOURCE_IN_USE, "Interface already opened");
    // The refused second open added no handle: there are still just the system and the interface.
    EXPECT_EQ(HandleMapCount(), 2u);
    EXPECT_EQ(IFClose(first), GC_ERR_SUCCESS);
    EXPECT_EQ(HandleMapCount(), 1u);
    // Closing frees the id, so a later open of the same interface succeeds and brings the count
    // back to two.
    IF_HANDLE second = open_interface("if0");
    EXPECT_TRUE(handle_known(second));
    EXPECT_EQ(HandleMapCount(), 2u);
}

// Opening an interface includes a first listing of its devices. If that fails, the whole open
// fails with the same error, and neither a handle nor an open interface stays behind.
TEST_F(SystemModule, FailedDeviceListUpdateOpensNothing)
{
    world().enumerate_devices_error = Error(GC_ERR_TIMEOUT, "no answer");
    IF_HANDLE hIface = nullptr;
    EXPECT_EQ(TLOpenInterface(hTL, "if0", &hIface), GC_ERR_TIMEOUT);
    expect_last_error(GC_ERR_TIMEOUT, "no answer");
    EXPECT_EQ(HandleMapCount(), 1u);
    EXPECT_EQ(system_behind(hTL).find_open_interface("if0"), nullptr);
}

TEST_F(SystemModule, UnlistedInterfaceWorksUntilClosed)
{
    IF_HANDLE hIface = open_interface("if0");
    world().interfaces.erase(world().interfaces.begin());
    EXPECT_TRUE(update());
    uint32_t devices = 0;
    EXPECT_EQ(IFGetNumDevices(hIface, &devices), GC_ERR_SUCCESS);
    // The interface keeps its own device list, although the system no longer lists the interface.
    EXPECT_EQ(devices, 2u);
    // The search among open interfaces is independent of the list, so it still finds this one.
    EXPECT_NE(system_behind(hTL).find_open_interface("if0"), nullptr);
    EXPECT_EQ(IFClose(hIface), GC_ERR_SUCCESS);
    // After the close nothing leads back to the interface, because a new open needs a listed id.
    EXPECT_EQ(TLOpenInterface(hTL, "if0", &hIface), GC_ERR_INVALID_ID);
    expect_last_error(GC_ERR_INVALID_ID, "Unknown sIfaceID");
}

TEST_F(SystemModule, InterfaceListChangedReachesARegisteredEvent)
{
    SystemImpl& system = system_behind(hTL);
    system.fire_interface_list_changed(); // nobody listens: nothing happens
    EVENT_HANDLE hEvent = nullptr;
    ASSERT_EQ(GCRegisterEvent(hTL, EVENT_MODULE, &hEvent), GC_ERR_SUCCESS);
    system.fire_interface_list_changed();
    GenApiEventData record;
    size_t size = sizeof record;
    ASSERT_EQ(EventGetData(hEvent, &record, &size, 0), GC_ERR_SUCCESS);
    // As with the interface's event, the two data bytes are the event id with the low byte first:
    // 0x4001 gives 0x01 and 0x40.
    EXPECT_EQ(record.event_id, 0x4001u);
    EXPECT_EQ(record.data_size, 2u);
    EXPECT_EQ(record.data[0], 0x01);
    EXPECT_EQ(record.data[1], 0x40);
    // A single record shows that the change fired before the registration was dropped and not
    // queued.
    EXPECT_EQ(EventGetData(hEvent, &record, &size, 0), GC_ERR_TIMEOUT);
}

TEST_F(SystemModule, CloseLeavesNoHandleAndNoObject)
{
    IF_HANDLE hIface = open_interface("if0");
    DEV_HANDLE hDevice = open_device(hIface, "dev0");
    open_device(hIface, "dev1");
    open_stream(hDevice, "dev0/stream0");
    PORT_HANDLE hPort = nullptr;
    ASSERT_EQ(DevGetPort(hDevice, &hPort), GC_ERR_SUCCESS);
    EVENT_HANDLE hEvent = nullptr;
    ASSERT_EQ(GCRegisterEvent(hDevice, EVENT_ERROR, &hEvent), GC_ERR_SUCCESS);
    // The seven handles are system, interface, two devices, stream, remote port and event.
    EXPECT_EQ(HandleMapCount(), 7u);
    // One call has to clear the whole tree. Besides the empty handle map, the object count must
    // reach zero, since an object can outlive its handle if something still holds it.
    EXPECT_EQ(TLClose(hTL), GC_ERR_SUCCESS);
    EXPECT_EQ(HandleMapCount(), 0u);
    EXPECT_EQ(world().streams_closed, 1);
    EXPECT_EQ(ObjectTrackerCount(), 0u);
}

// An open that looked its parent up just before another thread closed that parent's children: the
// parent takes no new child, so nothing is left that no close can reach.
TEST_F(SystemModule, OpenAfterTheParentClosedItsChildrenIsRefused)
{
    IF_HANDLE hIface = open_interface("if0");
    DEV_HANDLE hDevice = open_device(hIface, "dev0");

    // Calling the object directly closes the children but leaves the parent's handle in the map,
    // which is the state a racing open would meet.
    device_behind(hDevice).CloseAllDataStreams();
    DS_HANDLE hStream = nullptr;
    // The device handle is still found here, so the refusal comes from the parent and not from the
    // handle lookup.
    EXPECT_EQ(DevOpenDataStream(hDevice, "dev0/stream0", &hStream), GC_ERR_ABORT);
    expect_last_error(GC_ERR_ABORT, "The parent of 'dev0/stream0' was closed");

    interface_behind(hIface).CloseAllDevices();
    DEV_HANDLE other = nullptr;
    // "dev1" is listed and was never opened, so neither an unknown id nor a device in use can
    // explain the refusal.
    EXPECT_EQ(IFOpenDevice(hIface, "dev1", DEVICE_ACCESS_CONTROL, &other), GC_ERR_ABORT);
    expect_last_error(GC_ERR_ABORT, "The parent of 'dev1' was closed");

    system_behind(hTL).CloseAllInterfaces();
    IF_HANDLE second = nullptr;
    // At the system level the text names no id, unlike the two refusals above.
    EXPECT_EQ(TLOpenInterface(hTL, "if1", &second), GC_ERR_ABORT);
    expect_last_error(GC_ERR_ABORT, "The system was closed");

    // The normal close still has to work after the children were closed separately, and must leave
    // nothing behind.
    EXPECT_EQ(TLClose(hTL), GC_ERR_SUCCESS);
    EXPECT_EQ(HandleMapCount(), 0u);
    EXPECT_EQ(world().devices_alive, 0);
    EXPECT_EQ(ObjectTrackerCount(), 0u);
}

TEST_F(SystemModule, LastCloseLibLeavesNoObject)
{
    DEV_HANDLE hDevice = open_device(open_interface("if0"), "dev0");
    open_stream(hDevice, "dev0/stream0");
    PORT_HANDLE hPort = nullptr;
    ASSERT_EQ(DevGetPort(hDevice, &hPort), GC_ERR_SUCCESS);
    // Nothing was closed beforehand, so closing the library has to take down the system,
    // interface, device and stream by itself.
    EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(world().streams_closed, 1);
    EXPECT_EQ(world().devices_alive, 0);
}

} // namespace
} // namespace ModulesTest
