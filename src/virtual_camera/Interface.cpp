/*
 * Lists an interface's devices and opens one by id, working on the shared record instead of
 * keeping a list of its own. Listing refreshes the record before reading the infos from it.
 */
#include "virtual_camera/Interface.h"

#include "virtual_camera/Device.h"

namespace VirtualCamera {

Interface::Interface(GenTL::Producer::ISystem& parent, std::shared_ptr<registered_interface> registered)
    : InterfaceImpl(parent, registered->info), registered_(std::move(registered))
{
}

Interface::~Interface() = default;

GenTL::Expected<std::vector<GenTL::Producer::DeviceInfo>> Interface::enumerate_devices(uint64_t)
{
    refresh_devices(*registered_);
    return device_infos(*registered_);
}

GenTL::Expected<std::shared_ptr<GenTL::Producer::IDevice>>
Interface::create_device(const GenTL::Producer::DeviceInfo& info, GenTL::DEVICE_ACCESS_FLAGS)
{
    // Held through construction, so no other holder of this mutex can remove the device between
    // lookup and opening.
    std::lock_guard lock(registered_->mutex);
    std::shared_ptr<registered_device> record = find_device_to_open(*registered_, info.id);
    if (record == nullptr)
        return GenTL::Error(GenTL::GC_ERR_INVALID_PARAMETER);
    return std::shared_ptr<GenTL::Producer::IDevice>(std::make_shared<Device>(*this, std::move(record)));
}

} // namespace VirtualCamera
