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

// The remote device's features in declaration order; register addresses follow it.
void declare_acquisition_elements(GenTL::Producer::Util::GenApiInterfaceBuilder& builder,
                                  const remote_feature_context& context);
void declare_test_event_register(GenTL::Producer::Util::GenApiInterfaceBuilder& builder,
                                 const remote_feature_context& context);
void declare_impl_properties(GenTL::Producer::Util::GenApiInterfaceBuilder& builder,
                             const remote_feature_context& context);

} // namespace VirtualCamera
