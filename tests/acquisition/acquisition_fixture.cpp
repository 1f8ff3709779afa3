/*
 * Drives a GenTL producer through its C interface for acquisition tests. SetUp opens library,
 * system, interface, device and stream in turn, each handle giving access to the next, and
 * registers the new-buffer event. Tests then configure the stream, queue buffers and wait for
 * filled ones, partly through the C calls and partly through the DataStream object behind the
 * stream handle.
 */
#include "acquisition_fixture.h"

#include <array>

using namespace GenTL;

namespace {

// Serves the interface, device and stream queries alike, since their signatures match; it asks for
// index 0. EXPECT is used because ASSERT needs a function returning void.
std::string id_at(GC_ERROR(GC_CALLTYPE* get)(void*, uint32_t, char*, size_t*), void* handle)
{
    std::array<char, 256> text{};
    size_t size = text.size();
    EXPECT_EQ(get(handle, 0, text.data(), &size), GC_ERR_SUCCESS);
    return text.data();
}

} // namespace

void Acquisition::SetUp()
{
    ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
    ASSERT_EQ(TLOpen(&tl), GC_ERR_SUCCESS);
    bool8_t changed = 0;
    // GenTL lists interfaces and devices as of the last update, so each update has to precede the
    // ID query.
    ASSERT_EQ(TLUpdateInterfaceList(tl, &changed, 0), GC_ERR_SUCCESS);
    const auto iface_id = id_at(TLGetInterfaceID, tl);
    ASSERT_EQ(TLOpenInterface(tl, iface_id.c_str(), &iface), GC_ERR_SUCCESS);
    ASSERT_EQ(IFUpdateDeviceList(iface, &changed, 0), GC_ERR_SUCCESS);
    device_id = id_at(IFGetDeviceID, iface);
    ASSERT_EQ(IFOpenDevice(iface, device_id.c_str(), DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_SUCCESS);
    stream_id = id_at(DevGetDataStreamID, dev);
    ASSERT_EQ(DevOpenDataStream(dev, stream_id.c_str(), &ds), GC_ERR_SUCCESS);
    // The handle is an untyped pointer, so it is first cast to the handle base class; only from
    // there can dynamic_cast check for a DataStream.
    stream = dynamic_cast<VirtualCamera::DataStream*>(static_cast<Producer::IHandleTarget*>(ds));
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(GCRegisterEvent(ds, EVENT_NEW_BUFFER, &new_buffer), GC_ERR_SUCCESS);
}

void Acquisition::TearDown()
{
    // GoogleTest runs TearDown even after a failed SetUp, hence the null check. The thread is
    // stopped before the library closes beneath it.
    if (stream != nullptr)
        stream->stop_acquisition_thread();
    GCCloseLib();
}

std::string Acquisition::string_info(DEVICE_INFO_CMD cmd)
{
    std::array<char, 256> text{};
    size_t size = text.size();
    INFO_DATATYPE type{};
    EXPECT_EQ(DevGetInfo(dev, cmd, &type, text.data(), &size), GC_ERR_SUCCESS);
    return text.data();
}

// A failed ASSERT leaves only this method; the calling test runs on unless it checks for fatal
// failures.
void Acquisition::configure(int32_t width, int32_t height, uint32_t pfnc, float rate, bool transform)
{
    stream->device_state()->with_properties(
        [transform](VirtualCamera::device_properties& p) { p.GeneratorTransformEnable = transform; });
    stream->set_width(static_cast<uint32_t>(width));
    stream->set_height(static_cast<uint32_t>(height));
    ASSERT_TRUE(stream->set_pixel_format(pfnc).ok());
    ASSERT_TRUE(stream->set_frame_rate(rate).ok());
}

std::vector<BUFFER_HANDLE> Acquisition::announce_and_queue(size_t count, size_t size)
{
    std::vector<BUFFER_HANDLE> buffers(count);
    for (auto& buffer : buffers) {
        EXPECT_EQ(DSAllocAndAnnounceBuffer(ds, size, nullptr, &buffer), GC_ERR_SUCCESS);
        EXPECT_EQ(DSQueueBuffer(ds, buffer), GC_ERR_SUCCESS);
    }
    return buffers;
}

// A timeout and any other error both give nullptr, and neither fails the test by itself.
BUFFER_HANDLE Acquisition::next_buffer(uint64_t timeout_ms)
{
    EVENT_NEW_BUFFER_DATA data{};
    size_t size = sizeof data;
    if (EventGetData(new_buffer, &data, &size, timeout_ms) != GC_ERR_SUCCESS)
        return nullptr;
    return data.BufferHandle;
}

// Fits only commands whose value takes at most 8 bytes.
uint64_t Acquisition::stream_info(STREAM_INFO_CMD cmd)
{
    uint64_t value = 0;
    size_t size = sizeof value;
    INFO_DATATYPE type{};
    EXPECT_EQ(DSGetInfo(ds, cmd, &type, &value, &size), GC_ERR_SUCCESS);
    return value;
}
