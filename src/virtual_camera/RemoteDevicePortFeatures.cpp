#include "virtual_camera/RemoteDevicePort.h"

// The remote device's feature groups. Each group moves to a file of its own when its features are declared;
// until then a group declares nothing.
namespace VirtualCamera {

void RemoteDevicePort::add_acquisition_elements(GenTL::Producer::Util::GenApiInterfaceBuilder&) {}

void RemoteDevicePort::add_test_event(GenTL::Producer::Util::GenApiInterfaceBuilder&) {}

void RemoteDevicePort::add_impl_properties(GenTL::Producer::Util::GenApiInterfaceBuilder&) {}

void RemoteDevicePort::add_test_register_elements(GenTL::Producer::Util::GenApiInterfaceBuilder&) {}

} // namespace VirtualCamera
