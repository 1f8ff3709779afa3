#include "virtual_camera/RemoteDevicePort.h"

// The test features come with their own group; until then a test device declares none.
namespace VirtualCamera {

void RemoteDevicePort::add_test_register_elements(GenTL::Producer::Util::GenApiInterfaceBuilder&) {}

} // namespace VirtualCamera
