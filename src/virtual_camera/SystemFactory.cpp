#include "virtual_camera/SystemFactory.h"

#include "gentl_producer/GenTL_Core.h"
#include "gentl_producer/Logging.h"
#include "virtual_camera/System.h"

namespace VirtualCamera {

const GenTL::Producer::TransportLayerInfo& SystemFactory::transport_layer_info()
{
    return GenTL::Producer::producer_tl_info();
}

GenTL::Expected<std::shared_ptr<GenTL::Producer::ISystem>> SystemFactory::create_system()
{
    return std::shared_ptr<GenTL::Producer::ISystem>(std::make_shared<System>());
}

void SystemFactory::reserved_hook() {}

} // namespace VirtualCamera

std::unique_ptr<GenTL::Producer::ISystemFactory> GenTL::Producer::create_system_factory()
{
    init_logging("VirtualCamera");
    return std::make_unique<VirtualCamera::SystemFactory>();
}
