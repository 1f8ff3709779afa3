#pragma once
#include "gentl_producer/HandleMap.h"
#include "gentl_producer/ModuleInterfaces.h"
#include "gentl_producer/ObjectTracker.h"
#include "gentl_producer/VirtualPortImpl.h"

#include <string>

namespace GenTL::Producer {

// The base of a device's remote device port: the camera's own features, reached through the
// handle that DevGetPort hands out. The identity and the features are the derived port's.
class RemoteDevicePortImpl : public VirtualPortImpl, public Util::TrackedObject, public IHandleTarget {
public:
    RemoteDevicePortImpl(const std::string& port_id, PortInfo identity);
    // Removes its handle, harmless when the device removed it already.
    ~RemoteDevicePortImpl() override;
};

template <>
inline constexpr int32_t handle_kind_of<RemoteDevicePortImpl> = handle_kind_remote_device_port;

} // namespace GenTL::Producer
