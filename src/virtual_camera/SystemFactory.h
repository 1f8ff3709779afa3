#pragma once
#include "gentl_producer/ModuleInterfaces.h"

namespace VirtualCamera {

// Makes the virtual transport layer; the core owns the one factory.
class SystemFactory final : public GenTL::Producer::ISystemFactory {
public:
    const GenTL::Producer::TransportLayerInfo& transport_layer_info() override;
    GenTL::Expected<std::shared_ptr<GenTL::Producer::ISystem>> create_system() override;
    void reserved_hook() override;
};

} // namespace VirtualCamera
