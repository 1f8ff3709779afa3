/*
 * Chooses where a new system gets its interfaces from. read_system_setup reads the configuration
 * file named by the environment, and create_system later turns that result into a System. A null
 * setup stands for the registry, so the two calls must agree on what null means.
 */
#include "virtual_camera/SystemFactory.h"

#include "gentl_producer/GenTL_Core.h"
#include "gentl_producer/Logging.h"
#include "virtual_camera/InterfaceConfigFile.h"
#include "virtual_camera/System.h"

#include <GenTL/GenTL_producer_ext.h>
#include <platform/environment.h>

#include <optional>
#include <string>

namespace VirtualCamera {

namespace {

// The configuration file a new system starts from; no document when it could not be read.
struct config_file_setup final : GenTL::Producer::SystemSetup {
    std::optional<config_document> document;
};

} // namespace

const GenTL::Producer::TransportLayerInfo& SystemFactory::transport_layer_info()
{
    return GenTL::Producer::producer_tl_info();
}

std::unique_ptr<GenTL::Producer::SystemSetup> SystemFactory::read_system_setup()
{
    // An empty value names no file: the variable counts as unset.
    const std::optional<std::string> path = platform::environment_variable(HCY_CONFIG_FILE_VARIABLE);
    if (!path || path->empty())
        return nullptr;
    auto setup = std::make_unique<config_file_setup>();
    // A failed read leaves the document empty but still returns a setup, so the system starts with
    // an interface without devices instead of falling back to the registry.
    if (GenTL::Expected<config_document> read = read_config_document(*path))
        setup->document = std::move(read).value();
    return setup;
}

GenTL::Expected<std::shared_ptr<GenTL::Producer::ISystem>>
SystemFactory::create_system(std::unique_ptr<GenTL::Producer::SystemSetup> setup)
{
    // dynamic_cast of a null pointer gives null, so a missing setup reaches the registry
    // constructor without a separate check.
    if (const auto* config_file = dynamic_cast<const config_file_setup*>(setup.get()))
        return std::shared_ptr<GenTL::Producer::ISystem>(std::make_shared<System>(config_file->document));
    return std::shared_ptr<GenTL::Producer::ISystem>(std::make_shared<System>());
}

void SystemFactory::reserved_hook() {}

} // namespace VirtualCamera

std::unique_ptr<GenTL::Producer::ISystemFactory> GenTL::Producer::create_system_factory()
{
    // Logging is set up before the factory exists, so messages from reading the configuration or
    // building a system come after it.
    init_logging("VirtualCamera");
    return std::make_unique<VirtualCamera::SystemFactory>();
}
