#pragma once
#include "util/GenApiInterfaceBuilder.h"

namespace VirtualCamera {

class DataStream;
class Device;
class RemoteDevicePort;
class registered_device;

// What the remote device's feature accessors reach: all four live as long as the device, and so as long as
// the register map that holds the accessors.
struct remote_feature_context {
    RemoteDevicePort& port;
    Device& device;
    DataStream& stream;
    registered_device& state;
};

// The remote device's features, into the port's register map in declaration order, which register addresses
// follow; the test features last, and only on a test device. The declarations in features/ make them.
void declare_remote_device_features(GenTL::Producer::Util::GenApiInterfaceBuilder& builder,
                                    const remote_feature_context& context);

} // namespace VirtualCamera
