/*
 * Builds the device around its embedded stream and port, sends events to the consumer and shuts
 * the parts down in order. Reset and removal both mark the shared record, stop the acquisition
 * thread and then signal the loss.
 */
#include "virtual_camera/Device.h"

#include <array>

namespace VirtualCamera {
namespace {

constexpr uint64_t test_event_id = 0xB444;

std::string stream_id_of(const registered_device& state)
{
    return state.info().id + "/Stream0";
}

} // namespace

Device::Device(GenTL::Producer::IInterface& parent, const std::shared_ptr<registered_device>& state)
    : DeviceImpl(parent, state->info(), GenTL::DEVICE_ACCESS_EXCLUSIVE),
      state_(state),
      stream_(*this, stream_id_of(*state), state.get()),
      port_(*this, &stream_, state),
      remote_event_(*this, GenTL::EVENT_REMOTE_DEVICE,
                    [] { return std::make_shared<GenTL::Producer::GenApiEvent>(GenTL::EVENT_REMOTE_DEVICE); })
{
}

Device::~Device()
{
    // The stream and its thread use the record through a plain pointer.
    stream_.stop_acquisition_thread();
    // The embedded stream dies with this object, before the generic part could close it.
    CloseAllDataStreams();
}

void Device::CloseAllDataStreams()
{
    // Closed before the generic part closes the streams, so the command is not left running while
    // they go away.
    port_.async_command.close();
    DeviceImpl::CloseAllDataStreams();
}

std::shared_ptr<GenTL::Producer::IHandleTarget> Device::remote_device_port()
{
    // The aliasing constructor points at the port but shares the device's ownership count, so a
    // held port keeps the whole device alive. The device must already be owned by a shared_ptr.
    return std::shared_ptr<GenTL::Producer::IHandleTarget>(shared_from_this(), static_cast<GenTL::Producer::IHandleTarget*>(&port_));
}

std::vector<std::string> Device::enumerate_data_streams()
{
    return {stream_.GetID()};
}

// The id is ignored because there is one stream to give out.
GenTL::Expected<std::shared_ptr<GenTL::Producer::IDataStream>> Device::create_data_stream(const std::string&)
{
    return std::shared_ptr<GenTL::Producer::IDataStream>(shared_from_this(), &stream_);
}

void Device::push_device_event(uint64_t event_id, const void* data, size_t size, std::optional<uint64_t> timestamp,
                               std::optional<uint64_t> value)
{
    if (const auto event = remote_event_.get())
        event->push_event_data(event_id, data, size, timestamp, value);
}

void Device::fire_device_event(uint64_t event_id)
{
    push_device_event(event_id, nullptr, 0);
}

void Device::fire_test_event(uint64_t timestamp, uint64_t value)
{
    std::array<uint8_t, 24> payload{};
    const std::array<uint64_t, 3> words{test_event_id, timestamp, value};
    for (std::size_t w = 0; w < words.size(); ++w)
        for (std::size_t i = 0; i < 8; ++i)
            payload[w * 8 + i] = static_cast<uint8_t>(words[w] >> (8 * i));
    push_device_event(test_event_id, payload.data(), payload.size(), timestamp, value);
}

void Device::device_reset_command()
{
    // Marked before the stop, so the record already shows the pending reset when the loss is
    // signalled.
    state_->mark_reset_pending();
    stop_and_signal_lost();
}

void Device::remove_open_device()
{
    state_->mark_removed();
    stop_and_signal_lost();
}

void Device::stop_and_signal_lost()
{
    stream_.stop_acquisition_thread();
    signal_device_lost();
}

} // namespace VirtualCamera
