/*
 * Opens the producer's first device for a test and offers access to its registers by name, to its
 * features and to its frames. The handles taken in SetUp are shared by the helpers. queue_buffers
 * has to run before next_frame_id, since it registers the event that next_frame_id waits on. After
 * reopen_device the stream and event handles are null, so the helpers that need them no longer
 * apply.
 */
#include "RemoteDeviceFixture.h"

#include "virtual_camera/features/RemoteDeviceRegisterTable.h"

#include <unistd.h>

#include <algorithm>

using namespace GenTL;
using GenTL::Consumer::id_text;

namespace {

} // namespace

void RemoteDevice::SetUp()
{
    GenTL::Testing::OpenedDevice opened;
    GenTL::Testing::open_first_device(gentl, opened);
    system = opened.system;
    interface = opened.interface;
    device = opened.device;
    port = opened.port;
    stream = opened.stream;
    device_id = opened.device_id;
}

void RemoteDevice::TearDown()
{
    // The features object works through the port and the library's functions, so it has to go
    // before the library closes.
    features_.reset();
    // GoogleTest runs TearDown even after a fatal failure in SetUp, when the function pointer may
    // still be null.
    if (gentl.GCCloseLib != nullptr)
        gentl.GCCloseLib();
}

uint64_t RemoteDevice::address_of(std::string_view register_name)
{
    const auto& table = VirtualCamera::remote_device_registers;
    // The row's position in the table, not a field of the row, is what the address is computed
    // from.
    const auto row = std::find_if(table.begin(), table.end(),
                                  [register_name](const auto& r) { return r.register_name == register_name; });
    EXPECT_NE(row, table.end()) << register_name;
    return VirtualCamera::remote_register_address(static_cast<std::size_t>(row - table.begin()));
}

Consumer::GenApiDevice& RemoteDevice::features()
{
    // Opened on first use and kept until TearDown or reopen_device. A failure throws because the
    // function returns a reference and has no empty result to give.
    if (!features_) {
        std::string error;
        features_ = Consumer::GenApiDevice::open({gentl.GCGetNumPortURLs, gentl.GCGetPortURL, gentl.GCReadPort,
                                                 gentl.GCWritePort},
                                                port, error);
        if (!features_)
            throw std::runtime_error(error);
    }
    return *features_;
}

double RemoteDevice::frame_rate_of_inputs()
{
    constexpr int32_t throughput_limit_on = 0;
    float frame_rate = 0.0f;
    double exposure_us = 0.0;
    int32_t limit_mode = 0;
    int64_t limit = 0;
    uint32_t payload = 0;
    EXPECT_EQ(read("AcquisitionFrameRateRegister", frame_rate), GC_ERR_SUCCESS);
    EXPECT_EQ(read("ExposureTime_Register", exposure_us), GC_ERR_SUCCESS);
    EXPECT_EQ(read("DeviceLinkThroughputLimitMode_Register", limit_mode), GC_ERR_SUCCESS);
    EXPECT_EQ(read("DeviceLinkThroughputLimit_Register", limit), GC_ERR_SUCCESS);
    EXPECT_EQ(read("PayloadSizeRegister", payload), GC_ERR_SUCCESS);
    // With a frame rate of 30, an exposure of 50000 us and a limit of 9216000 for a payload of
    // 921600, the candidates are 30, 20 and 10. The result is 10 with the limit on and 20 with it
    // off.
    double rate = std::min(static_cast<double>(frame_rate), 1e6 / exposure_us);
    if (limit_mode == throughput_limit_on)
        rate = std::min(rate, static_cast<double>(limit) / payload);
    return rate;
}

float RemoteDevice::resulting_frame_rate()
{
    float rate = 0.0f;
    EXPECT_EQ(read("ResultingFrameRate_Reg", rate), GC_ERR_SUCCESS);
    return rate;
}

void RemoteDevice::queue_buffers(std::size_t count, std::size_t size)
{
    for (std::size_t i = 0; i < count; ++i) {
        BUFFER_HANDLE buffer = nullptr;
        // A failed ASSERT leaves only this function; the calling test goes on unless it checks for
        // fatal failures itself.
        ASSERT_EQ(gentl.DSAllocAndAnnounceBuffer(stream, size, nullptr, &buffer), GC_ERR_SUCCESS);
        ASSERT_EQ(gentl.DSQueueBuffer(stream, buffer), GC_ERR_SUCCESS);
    }
    ASSERT_EQ(gentl.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &new_buffer), GC_ERR_SUCCESS);
}

int64_t RemoteDevice::next_frame_id(uint32_t timeout_ms)
{
    EVENT_NEW_BUFFER_DATA data{};
    size_t size = sizeof data;
    // Any error gives -1, not just a timeout. With a timeout of 0 the call serves to drain events
    // that are already waiting.
    if (gentl.EventGetData(new_buffer, &data, &size, timeout_ms) != GC_ERR_SUCCESS)
        return -1;
    uint64_t frame_id = 0;
    INFO_DATATYPE type{};
    size = sizeof frame_id;
    EXPECT_EQ(gentl.DSGetBufferInfo(stream, data.BufferHandle, BUFFER_INFO_FRAMEID, &type, &frame_id, &size),
              GC_ERR_SUCCESS);
    // The frame id is read before this line, because a queued buffer may be filled again at once.
    EXPECT_EQ(gentl.DSQueueBuffer(stream, data.BufferHandle), GC_ERR_SUCCESS);
    return static_cast<int64_t>(frame_id);
}

uint64_t RemoteDevice::stream_count(STREAM_INFO_CMD command)
{
    uint64_t value = 0;
    INFO_DATATYPE type{};
    size_t size = sizeof value;
    EXPECT_EQ(gentl.DSGetInfo(stream, command, &type, &value, &size), GC_ERR_SUCCESS);
    return value;
}

std::vector<std::string> RemoteDevice::device_ids()
{
    std::vector<std::string> ids;
    // The count and the indexes below refer to the list as last updated, so the update comes
    // first.
    EXPECT_EQ(gentl.IFUpdateDeviceList(interface, nullptr, 0), GC_ERR_SUCCESS);
    uint32_t count = 0;
    EXPECT_EQ(gentl.IFGetNumDevices(interface, &count), GC_ERR_SUCCESS);
    for (uint32_t i = 0; i < count; ++i)
        ids.push_back(id_text([&](char* text, size_t* size) { return gentl.IFGetDeviceID(interface, i, text, size); }));
    return ids;
}

void RemoteDeviceWithFolder::SetUp()
{
    RemoteDevice::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // here.
    if (HasFatalFailure())
        return;
    // Each test runs in a process of its own, possibly beside the others.
    folder = std::filesystem::path(testing::TempDir()) / ("qrv_remote_device_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
}

void RemoteDeviceWithFolder::TearDown()
{
    // The library closes first, so the producer is finished with the folder's files before they
    // are deleted.
    RemoteDevice::TearDown();
    // The overload with an error code keeps a failed removal from throwing out of TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void RemoteDevice::reopen_device()
{
    features_.reset();
    ASSERT_EQ(gentl.DevClose(device), GC_ERR_SUCCESS);
    // These handles belonged to the closed device. Clearing them keeps a later failure in this
    // function from leaving stale ones behind.
    device = nullptr;
    port = nullptr;
    stream = nullptr;
    new_buffer = nullptr;
    ASSERT_EQ(gentl.IFUpdateDeviceList(interface, nullptr, 0), GC_ERR_SUCCESS);
    ASSERT_EQ(gentl.IFOpenDevice(interface, device_id.c_str(), DEVICE_ACCESS_CONTROL, &device), GC_ERR_SUCCESS);
    ASSERT_EQ(gentl.DevGetPort(device, &port), GC_ERR_SUCCESS);
}
