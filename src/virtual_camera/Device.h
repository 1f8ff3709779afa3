#pragma once
#include "virtual_camera/DataStream.h"
#include "virtual_camera/RegisteredDevice.h"
#include "virtual_camera/RemoteDevicePort.h"

#include "gentl_producer/DeviceImpl.h"
#include "gentl_producer/EventSourceImpl.h"
#include "gentl_producer/GenApiEvent.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VirtualCamera {

// The GenTL device module of one virtual device. Its one data stream and its remote device port live inside the
// device object, so all three are made and destroyed together, and the stream and the port are handed out
// sharing the device's ownership.
class Device final : public GenTL::Producer::DeviceImpl {
public:
    // Always opened with exclusive access, whatever the consumer asked for.
    Device(GenTL::Producer::IInterface& parent, const std::shared_ptr<registered_device>& state);
    ~Device() override;

    registered_device& state() const noexcept { return *state_; }
    DataStream& stream() noexcept { return stream_; }
    RemoteDevicePort& port() noexcept { return port_; }

    // The device's close: a running asynchronous test command ends first, so that no worker outlives the device.
    void CloseAllDataStreams() override;

    // Remote-device events for a consumer that registered EVENT_REMOTE_DEVICE; nothing happens without one.
    void push_device_event(uint64_t event_id, const void* data, size_t size, std::optional<uint64_t> timestamp = {},
                           std::optional<uint64_t> value = {});
    void fire_device_event(uint64_t event_id);
    void fire_test_event(uint64_t timestamp, uint64_t value);

    // DeviceReset: from now on the remote port refuses writes; the acquisition stops and the device reports
    // itself lost.
    void device_reset_command();
    // The consumer removed this open device from its interface.
    void remove_open_device();

protected:
    std::shared_ptr<GenTL::Producer::IHandleTarget> remote_device_port() override;
    std::vector<std::string> enumerate_data_streams() override;
    GenTL::Expected<std::shared_ptr<GenTL::Producer::IDataStream>> create_data_stream(const std::string& id) override;

private:
    void stop_and_signal_lost();

    // Declared first so it outlives the stream and port, which reach it through plain pointers.
    const std::shared_ptr<registered_device> state_;
    DataStream stream_;
    RemoteDevicePort port_;
    GenTL::Producer::EventSourceImpl::event_ptr<GenTL::Producer::GenApiEvent> remote_event_;
};

} // namespace VirtualCamera
