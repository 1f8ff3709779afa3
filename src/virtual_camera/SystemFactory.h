#pragma once
#include "gentl_producer/ModuleInterfaces.h"

namespace VirtualCamera {

// Makes the virtual transport layer; the core owns the one factory.
class SystemFactory final : public GenTL::Producer::ISystemFactory {
public:
    const GenTL::Producer::TransportLayerInfo& transport_layer_info() override;
    // The configuration file named by HCY_CONFIG_FILE_VARIABLE, read and parsed; null when the variable is unset
    // or empty.
    std::unique_ptr<GenTL::Producer::SystemSetup> read_system_setup() override;
    GenTL::Expected<std::shared_ptr<GenTL::Producer::ISystem>>
    create_system(std::unique_ptr<GenTL::Producer::SystemSetup> setup) override;
    void reserved_hook() override;
};

} // namespace VirtualCamera
