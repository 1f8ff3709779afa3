#include "virtual_camera/RegisteredDeviceList.h"

namespace VirtualCamera {

namespace {

std::string_view id_of(const registered_device_list::device_ptr& device)
{
    return device->info().id;
}

} // namespace

void registered_device_list::push_back(device_ptr device)
{
    devices_.push_back(std::move(device));
    positions_.add(id_of(devices_.back()), devices_.size() - 1);
}

void registered_device_list::assign(records devices)
{
    // The index views the IDs in the devices, which stay where they are.
    positions_ = GenTL::Producer::IdIndex(devices, id_of);
    devices_ = std::move(devices);
}

} // namespace VirtualCamera
