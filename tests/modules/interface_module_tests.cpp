// The generic interface module through the interface exports.
#include "ApiTest.h"

#include "gentl_producer/GenApiEvent.h"

#include <algorithm>
#include <functional>

namespace ModulesTest {
namespace {

// Every test here starts with the interface "if0" open under the system handle, so the handle map
// holds two handles before a test opens anything more.
class InterfaceModule : public ApiTest {
protected:
    // The base set-up must run first, because it provides the system handle under which the
    // interface is opened.
    void SetUp() override
    {
        ApiTest::SetUp();
        hIface = open_interface("if0");
    }

    // Returns a reference into the fixture's world, so an edit changes what the next enumeration
    // finds. The open interface keeps answering from its old list until update() is called.
    std::vector<DeviceInfo>& listed() { return world().devices["if0"]; }

    // Gives the changed flag of one list update. A failing call is recorded as a test failure, and
    // the returned flag then says nothing about the list.
    bool update()
    {
        bool8_t changed = true; // a false answer is then surely written
        EXPECT_EQ(IFUpdateDeviceList(hIface, &changed, 0), GC_ERR_SUCCESS);
        return changed != 0;
    }

    uint32_t device_count()
    {
        // No test expects 99 devices, so a call that succeeds without writing the count shows up
        // as a wrong number.
        uint32_t count = 99;
        EXPECT_EQ(IFGetNumDevices(hIface, &count), GC_ERR_SUCCESS);
        return count;
    }

    // Wraps one text query as a callable taking type, buffer and size, which text_answer turns
    // into a string. A null id is not meant for this helper; the refusals are tested with direct
    // calls.
    std::string device_info_text(const char* id, DEVICE_INFO_CMD command)
    {
        return text_answer([&](INFO_DATATYPE* type, void* buffer, size_t* size) {
            return IFGetDeviceInfo(hIface, id, command, type, buffer, size);
        });
    }

    int32_t access_status(const char* id)
    {
        INFO_DATATYPE type = 0;
        // Starting from -1 and type 0 makes an answer that was never written visible. The size
        // passes in the capacity of the buffer, here the four bytes of an int32_t.
        int32_t status = -1;
        size_t size = sizeof status;
        EXPECT_EQ(IFGetDeviceInfo(hIface, id, DEVICE_INFO_ACCESS_STATUS, &type, &status, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(type, INFO_DATATYPE_INT32);
        return status;
    }

    IF_HANDLE hIface = nullptr;
};

// Uses TEST and not the fixture, because the library must still be uninitialised. That way the
// refusal of the flags is seen to come before the check for initialisation.
TEST(InterfaceExports, UnusableOpenFlagsAreRefusedBeforeAnythingElse)
{
    struct Case {
        DEVICE_ACCESS_FLAGS flags;
        const char* text;
    };
    for (const Case& c : {Case{DEVICE_ACCESS_UNKNOWN, "iOpenFlags == GenTL::DEVICE_ACCESS_UNKNOWN"},
                          Case{DEVICE_ACCESS_NONE, "iOpenFlags == GenTL::DEVICE_ACCESS_NONE"}}) {
        DEV_HANDLE hDevice = nullptr;
        // Three things are wrong with this call: the flags, the null interface handle and the
        // uninitialised library. The error code and text show that the flags are judged first.
        EXPECT_EQ(IFOpenDevice(nullptr, "dev0", c.flags, &hDevice), GC_ERR_INVALID_PARAMETER); // not initialised
        EXPECT_EQ(last_error().code, GC_ERR_INVALID_PARAMETER);
        EXPECT_STREQ(last_error().text, c.text);
    }
    // With usable flags the same call gets one step further and fails on the missing
    // initialisation, which also proves that the library was uninitialised during the loop.
    DEV_HANDLE hDevice = nullptr;
    EXPECT_EQ(IFOpenDevice(nullptr, "dev0", DEVICE_ACCESS_READONLY, &hDevice), GC_ERR_NOT_INITIALIZED);
}

// A handle has to exist and also be of the right kind. Null gets a text of its own, while a live
// handle of another module gets the same answer as an unknown one.
TEST_F(InterfaceModule, HandleChecks)
{
    uint32_t count = 0;
    EXPECT_EQ(IFGetNumDevices(nullptr, &count), GC_ERR_INVALID_HANDLE);
    expect_last_error(GC_ERR_INVALID_HANDLE, "hIface == nullptr");
    // hTL is a live handle, but it belongs to the system, so the lookup as an interface must fail.
    EXPECT_EQ(IFGetNumDevices(hTL, &count), GC_ERR_INVALID_HANDLE);
    expect_last_error(GC_ERR_INVALID_HANDLE, "Unknown hIface");
    DEV_HANDLE hDevice = open_device(hIface, "dev0");
    // Closing through the wrong export must be refused too, or a device could be torn down as if
    // it were an interface.
    EXPECT_EQ(IFClose(hDevice), GC_ERR_INVALID_HANDLE);
    expect_last_error(GC_ERR_INVALID_HANDLE, "Unknown hIface");
    // The output pointer is tested with a valid handle, so that the handle check passes and the
    // parameter check is the one that answers.
    EXPECT_EQ(IFGetNumDevices(hIface, nullptr), GC_ERR_INVALID_PARAMETER);
    expect_last_error(GC_ERR_INVALID_PARAMETER, "piNumDevices == nullptr");
}

TEST_F(InterfaceModule, InterfaceInfoAnswersTheRecordUnchanged)
{
    const auto info = [&](INTERFACE_INFO_CMD command) {
        return text_answer([&](INFO_DATATYPE* type, void* buffer, size_t* size) {
            return IFGetInfo(hIface, command, type, buffer, size);
        });
    };
    EXPECT_EQ(info(INTERFACE_INFO_ID), "if0");
    EXPECT_EQ(info(INTERFACE_INFO_DISPLAYNAME), "if0 display");
    // The type is that of the interface's own record; the system tests read another type from
    // "if1".
    EXPECT_EQ(info(INTERFACE_INFO_TLTYPE), "GEV");
    INFO_DATATYPE type = 0;
    size_t size = 0;
    // A null buffer asks just for the size, and even that is refused for a command without an
    // answer.
    EXPECT_EQ(IFGetInfo(hIface, INTERFACE_INFO_CUSTOM_ID, &type, nullptr, &size), GC_ERR_NOT_IMPLEMENTED);
}

TEST_F(InterfaceModule, ParentIsTheSystemHandle)
{
    TL_HANDLE parent = nullptr;
    EXPECT_EQ(IFGetParentTL(hIface, &parent), GC_ERR_SUCCESS);
    EXPECT_EQ(parent, hTL);
    // The same live handle is used again, so the null output pointer is the single reason for the
    // refusal.
    EXPECT_EQ(IFGetParentTL(hIface, nullptr), GC_ERR_INVALID_PARAMETER);
    expect_last_error(GC_ERR_INVALID_PARAMETER, "phSystem == nullptr");
}

// An update compares the new enumeration with the list it replaces. The steps build on each other:
// after each reported change, the new list is what the next update is measured against.
TEST_F(InterfaceModule, UpdateReportsWhetherTheListChanged)
{
    EXPECT_EQ(device_count(), 2u); // listed when the interface opened
    EXPECT_FALSE(update());
    // The records stay the same and just swap places, so the order counts as part of the list.
    // From here on "dev1" is the front record.
    std::reverse(listed().begin(), listed().end());
    EXPECT_TRUE(update());
    // The reversed list was taken over by the previous update, so an enumeration that gives it
    // again is no change.
    EXPECT_FALSE(update());
    // The changed flag is optional: null is accepted and the update still succeeds.
    EXPECT_EQ(IFUpdateDeviceList(hIface, nullptr, 0), GC_ERR_SUCCESS);

    // Each entry alters one field of the same record, and the alterations pile up. The name is
    // first set and then replaced, so both a first value and a different text must count, as must
    // the reserved field.
    const std::function<void(DeviceInfo&)> changes[] = {
        [](DeviceInfo& d) { d.user_defined_name = "named"; },
        [](DeviceInfo& d) { d.user_defined_name = "renamed"; },
        [](DeviceInfo& d) { d.serial_number.clear(); },
        [](DeviceInfo& d) { d.access_status = DEVICE_ACCESS_STATUS_BUSY; },
        [](DeviceInfo& d) { d.reserved3 = 1; },
    };
    for (const auto& change : changes) {
        change(listed().front());
        // Updating after every single change ties the result to that one field. One update after
        // all of them would pass even if just one field were compared.
        EXPECT_TRUE(update());
    }
    listed().push_back(make_device("dev2"));
    EXPECT_TRUE(update());
    // Two devices were listed at the start and one was added, which gives three.
    EXPECT_EQ(device_count(), 3u);
}

TEST_F(InterfaceModule, HookErrorComesBackUnchangedAndTheOldListStays)
{
    // The offered list is emptied before the failure, so a wrongly adopted list would show as a
    // count of 0 instead of 2.
    listed().clear();
    world().enumerate_devices_error = Error(GC_ERR_IO, "bus error");
    bool8_t changed = false; // the changed list would set it
    EXPECT_EQ(IFUpdateDeviceList(hIface, &changed, 0), GC_ERR_IO);
    expect_last_error(GC_ERR_IO, "bus error");
    EXPECT_FALSE(changed);
    EXPECT_EQ(device_count(), 2u);
}

TEST_F(InterfaceModule, DeviceIdsByIndex)
{
    size_t size = 0;
    // The null buffer asks for the size, which includes the terminating NUL: "dev1" has four
    // characters, so the answer is 5. The next call passes that size back as the capacity of id.
    EXPECT_EQ(IFGetDeviceID(hIface, 1, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 5u);
    char id[5] = {};
    EXPECT_EQ(IFGetDeviceID(hIface, 1, id, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(id, "dev1");
    // With two devices the valid indexes are 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(IFGetDeviceID(hIface, 2, id, &size), GC_ERR_INVALID_INDEX);
    expect_last_error(GC_ERR_INVALID_INDEX, "iIndex >= numDevices");
}

TEST_F(InterfaceModule, DeviceInfoAnswersTheRecord)
{
    EXPECT_EQ(device_info_text("dev1", DEVICE_INFO_ID), "dev1");
    EXPECT_EQ(device_info_text("dev1", DEVICE_INFO_VENDOR), "FixtureVendor");
    EXPECT_EQ(device_info_text("dev1", DEVICE_INFO_MODEL), "FixtureModel");
    EXPECT_EQ(device_info_text("dev1", DEVICE_INFO_TLTYPE), "GEV");
    EXPECT_EQ(device_info_text("dev1", DEVICE_INFO_DISPLAYNAME), "dev1 display");
    EXPECT_EQ(device_info_text("dev1", DEVICE_INFO_SERIAL_NUMBER), "dev1-serial");
    EXPECT_EQ(device_info_text("dev1", DEVICE_INFO_VERSION), "1.0");
    // The frequency is the numeric answer among the texts above, so it needs a typed buffer of
    // eight bytes and a check of the reported type.
    INFO_DATATYPE type = 0;
    uint64_t frequency = 0;
    size_t size = sizeof frequency;
    EXPECT_EQ(IFGetDeviceInfo(hIface, "dev1", DEVICE_INFO_TIMESTAMP_FREQUENCY, &type, &frequency, &size),
              GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_UINT64);
    // 1000000000 ticks a second make one tick a nanosecond long.
    EXPECT_EQ(frequency, 1000000000u);
}

TEST_F(InterfaceModule, DeviceInfoRefusals)
{
    // An empty text in the record stands for a value the device does not have. The query then
    // fails with GC_ERR_NOT_AVAILABLE instead of returning an empty string.
    listed()[1].serial_number.clear();
    listed()[1].version.clear();
    // The cleared texts reach the interface with this update. Without it the queries below would
    // still find the old serial number and version, hence ASSERT.
    ASSERT_TRUE(update());
    struct Case {
        const char* id;
        DEVICE_INFO_CMD command;
        GC_ERROR code;
        const char* text;
    };
    // "dev" is the beginning of both listed ids, so it is refused only if ids are compared in
    // full. The table also separates a value missing from this device from a command the interface
    // does not answer at all.
    const Case cases[] = {
        {nullptr, DEVICE_INFO_ID, GC_ERR_INVALID_ID, "sDeviceID == nullptr"},
        {"dev", DEVICE_INFO_ID, GC_ERR_INVALID_ID, "Unknown sDeviceID"},
        {"dev1", DEVICE_INFO_SERIAL_NUMBER, GC_ERR_NOT_AVAILABLE, "Device without serial number"},
        {"dev1", DEVICE_INFO_VERSION, GC_ERR_NOT_AVAILABLE, "Device without version"},
        {"dev1", DEVICE_INFO_USER_DEFINED_NAME, GC_ERR_NOT_IMPLEMENTED, "Function is not implemented"},
        {"dev1", DEVICE_INFO_CUSTOM_ID, GC_ERR_NOT_IMPLEMENTED, "Function is not implemented"},
    };
    for (const Case& c : cases) {
        INFO_DATATYPE type = 0;
        size_t size = 0;
        // The null buffer makes this a size query, so the refusal must come before any size is
        // reported.
        EXPECT_EQ(IFGetDeviceInfo(hIface, c.id, c.command, &type, nullptr, &size), c.code);
        expect_last_error(c.code, c.text);
    }
}

// The status comes from two sources: the listed record while the device is closed, and the open
// device itself while it is open. No list update is needed for the switch in either direction.
TEST_F(InterfaceModule, AccessStatusIsTheOpenDevicesWhileItIsOpen)
{
    EXPECT_EQ(access_status("dev0"), DEVICE_ACCESS_STATUS_READWRITE);
    DEV_HANDLE hDevice = open_device(hIface, "dev0", DEVICE_ACCESS_READONLY);
    // The record still says READWRITE here; the answer reflects the read-only flag with which the
    // device was opened.
    EXPECT_EQ(access_status("dev0"), DEVICE_ACCESS_STATUS_OPEN_READONLY);
    EXPECT_EQ(DevClose(hDevice), GC_ERR_SUCCESS);
    EXPECT_EQ(access_status("dev0"), DEVICE_ACCESS_STATUS_READWRITE);
}

TEST_F(InterfaceModule, OpenDeviceRefusals)
{
    DEV_HANDLE hDevice = nullptr;
    struct Case {
        const char* id;
        DEV_HANDLE* out;
        GC_ERROR code;
        const char* text;
    };
    // Each row has one wrong argument and the others valid, so the expected code can come from
    // that argument alone.
    const Case cases[] = {
        {nullptr, &hDevice, GC_ERR_INVALID_ID, "sDeviceID == nullptr"},
        {"dev0", nullptr, GC_ERR_INVALID_PARAMETER, "phDevice == nullptr"},
        {"dev9", &hDevice, GC_ERR_INVALID_ID, "Unknown sDeviceID"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IFOpenDevice(hIface, c.id, DEVICE_ACCESS_CONTROL, c.out), c.code);
        expect_last_error(c.code, c.text);
    }
    // This error arises while the device is being created, after the arguments were accepted, and
    // has to reach the caller with its code and text intact.
    world().create_device_error = Error(GC_ERR_ACCESS_DENIED, "device busy");
    EXPECT_EQ(IFOpenDevice(hIface, "dev0", DEVICE_ACCESS_CONTROL, &hDevice), GC_ERR_ACCESS_DENIED);
    expect_last_error(GC_ERR_ACCESS_DENIED, "device busy");
    // None of the refused calls may write the output handle, so it still has its initial null.
    EXPECT_EQ(hDevice, nullptr);
    // The two handles are those of the system and the interface; the failed creation registered
    // none.
    EXPECT_EQ(HandleMapCount(), 2u);
    // The error stays set until it is reset, so the retry below would fail without this line.
    world().create_device_error.reset();
    open_device(hIface, "dev0"); // the failed open reserved nothing
}

TEST_F(InterfaceModule, DeviceOpensOnceUntilClosed)
{
    DEV_HANDLE first = open_device(hIface, "dev0");
    DEV_HANDLE again = nullptr;
    // Asking for exclusive access does not take the device over from its present owner.
    EXPECT_EQ(IFOpenDevice(hIface, "dev0", DEVICE_ACCESS_EXCLUSIVE, &again), GC_ERR_RESOURCE_IN_USE);
    expect_last_error(GC_ERR_RESOURCE_IN_USE, "Device already opened");
    EXPECT_EQ(DevClose(first), GC_ERR_SUCCESS);
    // The first close removed the handle, so a second close finds nothing and fails instead of
    // touching a closed device.
    EXPECT_EQ(DevClose(first), GC_ERR_INVALID_HANDLE);
    expect_last_error(GC_ERR_INVALID_HANDLE, "Unknown hDevice");
    // The close also gave up the claim on the id, so the same device can be opened again.
    DEV_HANDLE second = open_device(hIface, "dev0");
    EXPECT_TRUE(handle_known(second));
}

// Dropping a device from the list and closing it are separate: an open device survives the update,
// but the interface no longer finds it by id.
TEST_F(InterfaceModule, UnlistedDeviceWorksUntilClosed)
{
    DEV_HANDLE hDevice = open_device(hIface, "dev0");
    listed().erase(listed().begin());
    EXPECT_TRUE(update());
    INFO_DATATYPE type = 0;
    size_t size = 0;
    // Queries by id go through the list, even though the device is still open.
    EXPECT_EQ(IFGetDeviceInfo(hIface, "dev0", DEVICE_INFO_ID, &type, nullptr, &size), GC_ERR_INVALID_ID);
    expect_last_error(GC_ERR_INVALID_ID, "Unknown sDeviceID");
    // The open device answers from its own data and does not need the interface's list.
    EXPECT_EQ(text_answer([&](INFO_DATATYPE* t, void* b, size_t* s) { return DevGetInfo(hDevice, DEVICE_INFO_ID, t, b, s); }),
              "dev0");
    EXPECT_EQ(DevClose(hDevice), GC_ERR_SUCCESS);
    // Once closed, the device is out of reach, since opening needs a listed id.
    EXPECT_EQ(IFOpenDevice(hIface, "dev0", DEVICE_ACCESS_CONTROL, &hDevice), GC_ERR_INVALID_ID);
}

// Five handles exist before the close: system, interface, two devices and one stream. Closing the
// interface must remove all but the system's, and do so from the bottom up.
TEST_F(InterfaceModule, CloseRemovesTheHandlesOfItsDevices)
{
    DEV_HANDLE dev0 = open_device(hIface, "dev0");
    DEV_HANDLE dev1 = open_device(hIface, "dev1");
    open_stream(dev0, "dev0/stream0");
    EXPECT_EQ(IFClose(hIface), GC_ERR_SUCCESS);
    for (DEV_HANDLE hDevice : {dev0, dev1}) {
        uint32_t count = 0;
        EXPECT_EQ(DevGetNumDataStreams(hDevice, &count), GC_ERR_INVALID_HANDLE);
        expect_last_error(GC_ERR_INVALID_HANDLE, "Unknown hDevice");
    }
    EXPECT_EQ(HandleMapCount(), 1u);
    // The stream was never closed by the test, so this count shows that the interface's close went
    // through the device to its stream.
    EXPECT_EQ(world().streams_closed, 1);
    EXPECT_EQ(world().devices_alive, 0);
    uint32_t count = 0;
    EXPECT_EQ(IFGetNumDevices(hIface, &count), GC_ERR_INVALID_HANDLE);
}

TEST_F(InterfaceModule, DeviceListChangedReachesARegisteredEvent)
{
    InterfaceImpl& iface = interface_behind(hIface);
    iface.fire_device_list_changed(); // nobody listens: nothing happens
    EVENT_HANDLE hEvent = nullptr;
    ASSERT_EQ(GCRegisterEvent(hIface, EVENT_MODULE, &hEvent), GC_ERR_SUCCESS);
    iface.fire_device_list_changed();
    GenApiEventData record;
    // The size goes in as the capacity of the record.
    size_t size = sizeof record;
    ASSERT_EQ(EventGetData(hEvent, &record, &size, 0), GC_ERR_SUCCESS);
    // The payload repeats the event id with its low byte first: 0x3001 becomes 0x01 followed by
    // 0x30, hence two bytes of data.
    EXPECT_EQ(record.event_id, 0x3001u);
    EXPECT_EQ(record.data_size, 2u);
    EXPECT_EQ(record.data[0], 0x01);
    EXPECT_EQ(record.data[1], 0x30);
    // Just one record was queued. This also shows that the change fired before the registration
    // was not kept for later listeners.
    EXPECT_EQ(EventGetData(hEvent, &record, &size, 0), GC_ERR_TIMEOUT);
}

TEST_F(InterfaceModule, SelectedDeviceIsACopyWithinTheList)
{
    InterfaceImpl& iface = interface_behind(hIface);
    iface.select_device(1);
    ASSERT_TRUE(iface.selected_device().has_value());
    EXPECT_EQ(iface.selected_device()->id, "dev1");
    // Removes "dev1", the device at index 1. With one device left that index lies outside the
    // list, so there must be no selected device, not a leftover or a neighbouring one.
    listed().pop_back();
    ASSERT_TRUE(update());
    EXPECT_FALSE(iface.selected_device().has_value());
}

} // namespace
} // namespace ModulesTest
