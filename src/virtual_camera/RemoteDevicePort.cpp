/*
 * Binds the remote device's port to its record: the record supplies the identity, decides whether
 * writes pass and is handed to the feature declarations.
 */
#include "virtual_camera/RemoteDevicePort.h"

#include "virtual_camera/RemoteDeviceFeatures.h"

#include <algorithm>
#include <cstring>

namespace VirtualCamera {
namespace {

GenTL::Producer::PortInfo remote_port_identity(const GenTL::Producer::DeviceInfo& info)
{
    return {info.vendor, info.model, info.tl_type, "0.1", "Device", GenTL::Producer::ModuleType::Device};
}

} // namespace

void device_user_id::read(char* buffer, std::size_t size) const
{
    // Zeroed first, so bytes past the name hold no old data: a 32-byte read copies 17 and leaves
    // 15 zero. A read shorter than the name gets no terminator.
    std::memset(buffer, 0, size);
    std::lock_guard lock(mutex_);
    std::memcpy(buffer, name_.data(), std::min(size, name_.size()));
}

void device_user_id::write(const char* buffer, std::size_t size)
{
    // Looks at 16 bytes at most, so the 17th of the array stays zero; a 20-byte write without a
    // zero keeps its first 16.
    const auto* end = std::find(buffer, buffer + std::min(size, max_length), '\0');
    std::lock_guard lock(mutex_);
    name_.fill('\0');
    std::copy(buffer, end, name_.begin());
}

RemoteDevicePort::RemoteDevicePort(Device& device, DataStream* stream, const std::shared_ptr<registered_device>& state)
    : RemoteDevicePortImpl(state->info().id, remote_port_identity(state->info())),
      device_(&device),
      stream_(stream),
      state_(state)
{
}

RemoteDevicePort::~RemoteDevicePort()
{
    state_.reset();
}

GenTL::Error RemoteDevicePort::Write(uint64_t iAddress, const void* pBuffer, size_t* piSize)
{
    // Checked at each write, since the record can be reset or removed while the port is open.
    if (!state_->live())
        return GenTL::Error(GenTL::GC_ERR_CUSTOM_ID);
    return RemoteDevicePortImpl::Write(iAddress, pBuffer, piSize);
}

GenTL::Producer::Util::XmlIdentity RemoteDevicePort::xml_identity()
{
    return {"VendorName", "ProducerName", ""};
}

void RemoteDevicePort::build_register_map(GenTL::Producer::Util::GenApiInterfaceBuilder& builder)
{
    declare_remote_device_features(builder, {*this, *device_, *stream_, *state_});
}

} // namespace VirtualCamera
