/*
 * Sets up a virtual port on the camera reference document and gives up its handle on destruction,
 * while the object the handle map knows it by still exists.
 */
#include "gentl_producer/RemoteDevicePortImpl.h"

#include "gentl_producer/ModuleReference.h"

namespace GenTL::Producer {

RemoteDevicePortImpl::RemoteDevicePortImpl(const std::string& port_id, PortInfo identity)
    : VirtualPortImpl(port_id, std::move(identity), module_reference_xml(genicam_gen::reference_module::camera),
                      remote_device_register_start),
      TrackedObject("RemoteDevicePortImpl")
{
}

RemoteDevicePortImpl::~RemoteDevicePortImpl()
{
    get_handle_map()->remove(static_cast<IHandleTarget*>(this));
}

} // namespace GenTL::Producer
