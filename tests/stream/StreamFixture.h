#pragma once
#include "gentl_producer/DataStreamImpl.h"

#include <gmock/gmock.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// A data stream whose filler uses the filling services, and the parents it needs, for tests of
// the generic stream through the C API.
namespace StreamTest {

using namespace GenTL;
using namespace GenTL::Producer;

class FixtureSystem : public ISystem {
public:
    FixtureSystem();
    MOCK_METHOD(Error, GetInfo, (TL_INFO_CMD, INFO_DATATYPE*, void*, size_t*), (override));
    MOCK_METHOD(Error, GetNumInterfaces, (uint32_t*), (override));
    MOCK_METHOD(Error, GetInterfaceID, (uint32_t, char*, size_t*), (override));
    MOCK_METHOD(Error, GetInterfaceInfo, (const char*, INTERFACE_INFO_CMD, INFO_DATATYPE*, void*, size_t*),
                (override));
    MOCK_METHOD(Error, OpenInterface, (const char*, IF_HANDLE*), (override));
    MOCK_METHOD(Error, UpdateInterfaceList, (bool8_t*, uint64_t), (override));
    MOCK_METHOD(void, CloseAllInterfaces, (), (override));
    MOCK_METHOD(Error, OnInterfaceClosed, (IInterface&), (override));
    MOCK_METHOD(SystemIdentity, GetIdentity, (), (override));
};

class FixtureInterface : public IInterface {
public:
    explicit FixtureInterface(ISystem& system);
    MOCK_METHOD(Error, GetInfo, (INTERFACE_INFO_CMD, INFO_DATATYPE*, void*, size_t*), (override));
    MOCK_METHOD(Error, GetNumDevices, (uint32_t*), (override));
    MOCK_METHOD(Error, GetDeviceID, (uint32_t, char*, size_t*), (override));
    MOCK_METHOD(Error, UpdateDeviceList, (bool8_t*, uint64_t), (override));
    MOCK_METHOD(Error, GetDeviceInfo, (const char*, DEVICE_INFO_CMD, INFO_DATATYPE*, void*, size_t*), (override));
    MOCK_METHOD(Error, OpenDevice, (const char*, DEVICE_ACCESS_FLAGS, DEV_HANDLE*), (override));
    MOCK_METHOD(Error, GetParentTL, (TL_HANDLE*), (override));
    MOCK_METHOD(std::string, GetID, (), (override));
    MOCK_METHOD(ISystem&, GetParent, (), (override));
    MOCK_METHOD(void, CloseAllDevices, (), (override));
    MOCK_METHOD(Error, OnDeviceClosed, (IDevice&), (override));
};

class FixtureStream;

// Owns its one stream as a device does, and closes it the same way.
class FixtureDevice : public IDevice {
public:
    explicit FixtureDevice(IInterface& iface);
    MOCK_METHOD(Error, GetPort, (PORT_HANDLE*), (override));
    MOCK_METHOD(Error, GetNumDataStreams, (uint32_t*), (override));
    MOCK_METHOD(Error, GetDataStreamID, (uint32_t, char*, size_t*), (override));
    MOCK_METHOD(Error, OpenDataStream, (const char*, DS_HANDLE*), (override));
    MOCK_METHOD(Error, GetInfo, (DEVICE_INFO_CMD, INFO_DATATYPE*, void*, size_t*), (override));
    MOCK_METHOD(Error, GetParentIF, (IF_HANDLE*), (override));
    MOCK_METHOD(std::string, GetID, (), (override));
    MOCK_METHOD(IInterface&, GetParent, (), (override));
    Error OnDataStreamClosed(IDataStream& stream) override;
    MOCK_METHOD(void, CloseAllDataStreams, (), (override));

    // Makes the stream and registers its handle.
    DS_HANDLE open_stream(bool big_endian_chunks = false);
    std::shared_ptr<FixtureStream> stream() const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<FixtureStream> stream_;
};

// Fills by the rules of a pull source: each step takes the newest queued buffer, fills it with
// the fill function and delivers it, all under the frame mutex.
class FixtureStream final : public DataStreamImpl {
public:
    using FillFunction = std::function<void(Buffer&)>;

    FixtureStream(IDevice& device, bool big_endian_chunks);
    ~FixtureStream() override;

    void Close() override;

    // One frame; false when nothing was queued.
    bool fill_one();
    // Gives the next taken buffer back unfilled instead of delivering it.
    bool give_back_one();
    void start_filler();
    void stop_filler();

    void set_fill(FillFunction fill) { fill_ = std::move(fill); }
    // A buffer whose status changed while the filler held it was in two places at once.
    int misplaced_count() const { return misplaced_.load(); }
    // Whether Close stops the filler first, as a derived stream must; off to prove the base safe.
    void set_stop_filler_on_close(bool stop) { stop_filler_on_close_ = stop; }
    std::atomic<int> start_calls{0};
    std::atomic<int> stop_calls{0};

protected:
    Expected<size_t> payload_size() override { return size_t{64}; }
    Error on_start_acquisition() override;
    void on_stop_acquisition(bool kill) override;
    void wait_for_filling_idle() override;
    Expected<std::shared_ptr<Buffer>> make_buffer(void* memory, size_t size, void* private_ptr) override;
    void on_buffer_queued() override;

private:
    void filler_loop();

    const bool big_endian_chunks_;
    std::mutex frame_mutex_;
    FillFunction fill_;
    std::atomic<uint64_t> frame_id_{0};
    std::atomic<int> misplaced_{0};
    std::atomic<bool> stop_filler_on_close_{true};

    std::mutex work_mutex_;
    std::condition_variable work_;
    bool stopping_ = false;
    bool queued_ = false;
    std::thread filler_;
};

// Writes the layout the virtual device writes: the image, then the frame ID chunk.
void write_example_chunks(Buffer& buffer, bool big_endian);

// The library initialised, and one device with an open stream.
struct OpenedStream {
    testing::NiceMock<FixtureSystem> system;
    testing::NiceMock<FixtureInterface> iface{system};
    testing::NiceMock<FixtureDevice> device{iface};
    DS_HANDLE handle = nullptr;

    std::shared_ptr<FixtureStream> stream() const { return device.stream(); }
};

} // namespace StreamTest
