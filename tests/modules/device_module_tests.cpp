// The generic device module through the device exports.
#include "ApiTest.h"

#include "gentl_producer/ErrorEvent.h"
#include "gentl_producer/Logging.h"

#include <spdlog/sinks/ostream_sink.h>

#include <cstring>
#include <sstream>

namespace ModulesTest {
namespace {

// Starts each test with "dev0" of "if0" open for control. The system, the interface and the device
// then hold three handles, the base for the handle counts in the tests.
class DeviceModule : public ApiTest {
protected:
    void SetUp() override
    {
        // Must come first: it resets the world and opens the system that open_interface works on.
        ApiTest::SetUp();
        hIface = open_interface("if0");
        hDevice = open_device(hIface, "dev0");
    }

    // Returns just the code of an info query. The 64 bytes are ample for the fixture's short texts
    // and numbers, so a small buffer does not hide the code a test is after.
    GC_ERROR info_code(DEV_HANDLE device, DEVICE_INFO_CMD command)
    {
        INFO_DATATYPE type = 0;
        uint8_t buffer[64] = {};
        size_t size = sizeof buffer;
        return DevGetInfo(device, command, &type, buffer, &size);
    }

    int32_t access_status(DEV_HANDLE device)
    {
        INFO_DATATYPE type = 0;
        // -1 is replaced only by a successful query, so a failed one does not leave a plausible
        // status behind.
        int32_t status = -1;
        size_t size = sizeof status;
        EXPECT_EQ(DevGetInfo(device, DEVICE_INFO_ACCESS_STATUS, &type, &status, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(type, INFO_DATATYPE_INT32);
        return status;
    }

    IF_HANDLE hIface = nullptr;
    DEV_HANDLE hDevice = nullptr;
};

// Runs without the fixture, so the library is not initialised. The handles are null as well, and
// the expected code shows that the library check comes before the handle check.
TEST(DeviceExports, EveryExportNeedsTheLibrary)
{
    PORT_HANDLE hPort = nullptr;
    uint32_t count = 0;
    size_t size = 0;
    DS_HANDLE hStream = nullptr;
    INFO_DATATYPE type = 0;
    IF_HANDLE hIface = nullptr;
    const GC_ERROR codes[] = {
        DevGetPort(nullptr, &hPort),
        DevGetNumDataStreams(nullptr, &count),
        DevGetDataStreamID(nullptr, 0, nullptr, &size),
        DevOpenDataStream(nullptr, "s", &hStream),
        DevGetInfo(nullptr, DEVICE_INFO_ID, &type, nullptr, &size),
        DevGetParentIF(nullptr, &hIface),
        DevClose(nullptr),
    };
    for (GC_ERROR code : codes)
        EXPECT_EQ(code, GC_ERR_NOT_INITIALIZED);
}

TEST_F(DeviceModule, HandleChecks)
{
    const DS_HANDLE hStream = open_stream(hDevice, "dev0/stream0");
    struct Case {
        void* handle;
        const char* text;
    };
    // Null has a text of its own. Open handles of an interface, a stream and a system are known to
    // the library but are not devices, so they are refused just like unknown ones.
    for (const Case& c : {Case{nullptr, "hDevice == nullptr"}, Case{hIface, "Unknown hDevice"},
                          Case{hStream, "Unknown hDevice"}, Case{hTL, "Unknown hDevice"}}) {
        EXPECT_EQ(DevClose(c.handle), GC_ERR_INVALID_HANDLE);
        expect_last_error(GC_ERR_INVALID_HANDLE, c.text);
    }
}

TEST_F(DeviceModule, ParentIsTheInterfaceHandle)
{
    IF_HANDLE parent = nullptr;
    EXPECT_EQ(DevGetParentIF(hDevice, &parent), GC_ERR_SUCCESS);
    EXPECT_EQ(parent, hIface);
    EXPECT_EQ(DevGetParentIF(hDevice, nullptr), GC_ERR_INVALID_PARAMETER);
    expect_last_error(GC_ERR_INVALID_PARAMETER, "phIface == nullptr");
}

TEST_F(DeviceModule, RemotePortIsRegisteredOnceUnderItsName)
{
    PORT_HANDLE first = nullptr;
    PORT_HANDLE second = nullptr;
    ASSERT_EQ(DevGetPort(hDevice, &first), GC_ERR_SUCCESS);
    ASSERT_EQ(DevGetPort(hDevice, &second), GC_ERR_SUCCESS);
    // The second call must find the port already registered and not add another handle for it.
    EXPECT_EQ(first, second);
    EXPECT_NE(first, hDevice);
    EXPECT_EQ(get_handle_map()->lookup(first).kind, handle_kind_remote_device_port);

    std::ostringstream log;
    auto logger = std::make_shared<spdlog::logger>("capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(log));
    logger->set_pattern("%v");
    logger->set_level(spdlog::level::debug); // where the handles are listed
    set_loggers(logger, logger);
    // System, interface, device and one port make four, although the port was asked for twice. The
    // call also writes the list of handles into the captured log.
    EXPECT_EQ(HandleMapCount(), 4u);
    const std::string text = log.str();
    const size_t at = text.find("dev0_remotePortId");
    EXPECT_NE(at, std::string::npos) << text;
    // Searching on from one past the first match finds a second listing if there is one.
    EXPECT_EQ(text.find("dev0_remotePortId", at + 1), std::string::npos) << text;

    EXPECT_EQ(DevGetPort(hDevice, nullptr), GC_ERR_INVALID_PARAMETER);
    expect_last_error(GC_ERR_INVALID_PARAMETER, "ppRemoteDevice == nullptr");
}

TEST_F(DeviceModule, StreamIdsComeFromTheHook)
{
    // Set after the device was opened, so the count below holds only if the hook is asked again.
    world().stream_ids = {"stream0", "stream1"};
    uint32_t count = 0;
    EXPECT_EQ(DevGetNumDataStreams(hDevice, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(DevGetNumDataStreams(hDevice, nullptr), GC_ERR_INVALID_PARAMETER);
    expect_last_error(GC_ERR_INVALID_PARAMETER, "piNumDataStreams == nullptr");
    size_t size = 0;
    EXPECT_EQ(DevGetDataStreamID(hDevice, 1, nullptr, &size), GC_ERR_SUCCESS);
    // The size includes the terminator: the 12 characters of "dev0/stream1" need 13.
    std::string id(size, '\0');
    EXPECT_EQ(DevGetDataStreamID(hDevice, 1, id.data(), &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(id.c_str(), "dev0/stream1");
    // With two streams the valid indices are 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(DevGetDataStreamID(hDevice, 2, id.data(), &size), GC_ERR_INVALID_INDEX);
    expect_last_error(GC_ERR_INVALID_INDEX, "iIndex >= numDataStreams");
}

TEST_F(DeviceModule, OpenDataStreamRefusals)
{
    DS_HANDLE hStream = nullptr;
    struct Case {
        const char* id;
        DS_HANDLE* out;
        GC_ERROR code;
        const char* text;
    };
    // The last case is a mere prefix of a real ID, which shows that the whole ID has to match.
    const Case cases[] = {
        {"dev0/stream0", nullptr, GC_ERR_INVALID_PARAMETER, "phDataStream == nullptr"},
        {nullptr, &hStream, GC_ERR_INVALID_ID, "Unknown sDataStreamID"},
        {"dev0/stream", &hStream, GC_ERR_INVALID_ID, "Unknown sDataStreamID"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DevOpenDataStream(hDevice, c.id, c.out), c.code);
        expect_last_error(c.code, c.text);
    }
    // An error from the creation hook must reach the caller with its own code and text, not
    // replaced by a general one.
    world().create_stream_error = Error(GC_ERR_OUT_OF_MEMORY, "no memory");
    EXPECT_EQ(DevOpenDataStream(hDevice, "dev0/stream0", &hStream), GC_ERR_OUT_OF_MEMORY);
    expect_last_error(GC_ERR_OUT_OF_MEMORY, "no memory");
    EXPECT_EQ(hStream, nullptr);
    // Still only system, interface and device: a refused open registers no handle.
    EXPECT_EQ(HandleMapCount(), 3u);
}

TEST_F(DeviceModule, StreamOpensOnceUntilClosed)
{
    const DS_HANDLE first = open_stream(hDevice, "dev0/stream0");
    DS_HANDLE again = nullptr;
    // The stream is embedded in the device and exists once, so a second open is refused and the
    // first handle stays valid.
    EXPECT_EQ(DevOpenDataStream(hDevice, "dev0/stream0", &again), GC_ERR_RESOURCE_IN_USE);
    expect_last_error(GC_ERR_RESOURCE_IN_USE, "Resource in use");
    EXPECT_TRUE(handle_known(first));

    EXPECT_EQ(DSClose(first), GC_ERR_SUCCESS);
    // The handle is gone after the first close, so the second call does not reach the stream and
    // the count below stays at 1.
    EXPECT_EQ(DSClose(first), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(world().streams_closed, 1);
    // Closing frees the ID for another open. The helper itself checks that this succeeds.
    open_stream(hDevice, "dev0/stream0");
}

TEST_F(DeviceModule, CloseClosesTheOpenStreamAndReleasesTheDevice)
{
    // The fixture's device is closed first to measure the object count without one. The same count
    // must return after the second device is closed.
    ASSERT_EQ(DevClose(hDevice), GC_ERR_SUCCESS);
    const uint64_t without_device = ObjectTrackerCount();
    hDevice = open_device(hIface, "dev0");
    const DS_HANDLE hStream = open_stream(hDevice, "dev0/stream0");
    PORT_HANDLE hPort = nullptr;
    ASSERT_EQ(DevGetPort(hDevice, &hPort), GC_ERR_SUCCESS);
    EXPECT_GT(ObjectTrackerCount(), without_device);

    // Only the device is closed. The stream and port handles are left open on purpose and must
    // become invalid with it.
    EXPECT_EQ(DevClose(hDevice), GC_ERR_SUCCESS);
    INFO_DATATYPE type = 0;
    size_t size = 0;
    EXPECT_EQ(DSGetInfo(hStream, STREAM_INFO_ID, &type, nullptr, &size), GC_ERR_INVALID_HANDLE);
    expect_last_error(GC_ERR_INVALID_HANDLE, "Unknown hDataStream");
    EXPECT_EQ(GCGetPortInfo(hPort, PORT_INFO_ID, &type, nullptr, &size), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(world().streams_closed, 1);
    // Stream and port share ownership of the device, so a reference left to either would keep it
    // alive and this count at 1.
    EXPECT_EQ(world().devices_alive, 0);
    EXPECT_EQ(ObjectTrackerCount(), without_device);
    // The system and the interface remain.
    EXPECT_EQ(HandleMapCount(), 2u);
}

TEST_F(DeviceModule, InfoAnswersTheRecordAndHowTheDeviceWasOpened)
{
    EXPECT_EQ(text_answer([&](INFO_DATATYPE* t, void* b, size_t* s) { return DevGetInfo(hDevice, DEVICE_INFO_ID, t, b, s); }),
              "dev0");
    EXPECT_EQ(text_answer([&](INFO_DATATYPE* t, void* b, size_t* s) {
                  return DevGetInfo(hDevice, DEVICE_INFO_SERIAL_NUMBER, t, b, s);
              }),
              "dev0-serial");
    INFO_DATATYPE type = 0;
    uint64_t frequency = 0;
    size_t size = sizeof frequency;
    EXPECT_EQ(DevGetInfo(hDevice, DEVICE_INFO_TIMESTAMP_FREQUENCY, &type, &frequency, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_UINT64);
    EXPECT_EQ(size, 8u);
    // 1000000000 ticks per second, which is one nanosecond per tick.
    EXPECT_EQ(frequency, 1000000000u);
    // The default record has no user-defined name and no hook is set, so the generic module's
    // refusal comes through.
    EXPECT_EQ(info_code(hDevice, DEVICE_INFO_USER_DEFINED_NAME), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(info_code(hDevice, DEVICE_INFO_CUSTOM_ID), GC_ERR_NOT_IMPLEMENTED);
}

TEST_F(DeviceModule, UserDefinedNameOfTheRecord)
{
    // Index 1 is "dev1". Its record is changed before the list is updated and the device opened,
    // so the device is made from the record that has the name.
    world().devices["if0"][1].user_defined_name = "left camera";
    ASSERT_EQ(IFUpdateDeviceList(hIface, nullptr, 0), GC_ERR_SUCCESS);
    const DEV_HANDLE dev1 = open_device(hIface, "dev1");
    EXPECT_EQ(text_answer([&](INFO_DATATYPE* t, void* b, size_t* s) {
                  return DevGetInfo(dev1, DEVICE_INFO_USER_DEFINED_NAME, t, b, s);
              }),
              "left camera");
}

TEST_F(DeviceModule, AccessStatusFollowsTheOpenFlags)
{
    // The fixture opened "dev0" for control. It is closed so that each pass below can open it with
    // its own flags.
    ASSERT_EQ(DevClose(hDevice), GC_ERR_SUCCESS);
    struct Case {
        DEVICE_ACCESS_FLAGS flags;
        int32_t status;
    };
    // Control and exclusive access both show as open for reading and writing. Only read-only
    // access has a status of its own.
    for (const Case& c : {Case{DEVICE_ACCESS_READONLY, DEVICE_ACCESS_STATUS_OPEN_READONLY},
                          Case{DEVICE_ACCESS_CONTROL, DEVICE_ACCESS_STATUS_OPEN_READWRITE},
                          Case{DEVICE_ACCESS_EXCLUSIVE, DEVICE_ACCESS_STATUS_OPEN_READWRITE}}) {
        const DEV_HANDLE device = open_device(hIface, "dev0", c.flags);
        EXPECT_EQ(access_status(device), c.status) << c.flags;
        EXPECT_EQ(DevClose(device), GC_ERR_SUCCESS);
    }
}

TEST_F(DeviceModule, LostDeviceRefusesEveryInfoAndKeepsWorking)
{
    device_behind(hDevice).signal_device_lost();
    // The list includes the name and the custom ID, which a working device answers with
    // GC_ERR_NOT_IMPLEMENTED. Here they report the loss too, so that check comes before the choice
    // of command.
    for (DEVICE_INFO_CMD command : {DEVICE_INFO_ID, DEVICE_INFO_ACCESS_STATUS, DEVICE_INFO_USER_DEFINED_NAME,
                                    DEVICE_INFO_TIMESTAMP_FREQUENCY, DEVICE_INFO_CUSTOM_ID}) {
        EXPECT_EQ(info_code(hDevice, command), GC_ERR_CUSTOM_ID) << command;
        expect_last_error(GC_ERR_CUSTOM_ID, "Device lost");
    }
    // Only the info queries are refused. The port, the streams and the parent can still be reached
    // after the loss.
    PORT_HANDLE hPort = nullptr;
    EXPECT_EQ(DevGetPort(hDevice, &hPort), GC_ERR_SUCCESS);
    open_stream(hDevice, "dev0/stream0");
    IF_HANDLE parent = nullptr;
    EXPECT_EQ(DevGetParentIF(hDevice, &parent), GC_ERR_SUCCESS);
}

TEST_F(DeviceModule, LostDeviceReportsOneErrorRecord)
{
    EVENT_HANDLE hEvent = nullptr;
    // Registered before the signal, since a loss is queued only for an event that already exists.
    ASSERT_EQ(GCRegisterEvent(hDevice, EVENT_ERROR, &hEvent), GC_ERR_SUCCESS);
    device_behind(hDevice).signal_device_lost();
    // Four bytes of error code followed by 256 bytes for the text.
    uint8_t record[260];
    size_t size = sizeof record;
    ASSERT_EQ(EventGetData(hEvent, record, &size, 0), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 260u);
    // Read as a little-endian 32-bit integer this is 0xFFFFD8F0, or -10000, the value of
    // GC_ERR_CUSTOM_ID.
    const uint8_t code[] = {0xF0, 0xD8, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(record, code, 4), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(record + 4), "Device lost");
    // With a timeout of 0 the call returns at once, and the timeout shows that the one signal
    // queued no second record.
    EXPECT_EQ(EventGetData(hEvent, record, &size, 0), GC_ERR_TIMEOUT);
}

TEST_F(DeviceModule, LostDeviceWithoutRegisteredEventQueuesNothing)
{
    // The order is the point: the loss comes first and the registration after it, so the new event
    // must start out empty.
    device_behind(hDevice).signal_device_lost();
    EVENT_HANDLE hEvent = nullptr;
    ASSERT_EQ(GCRegisterEvent(hDevice, EVENT_ERROR, &hEvent), GC_ERR_SUCCESS);
    uint8_t record[260];
    size_t size = sizeof record;
    EXPECT_EQ(EventGetData(hEvent, record, &size, 0), GC_ERR_TIMEOUT);
}

} // namespace
} // namespace ModulesTest
