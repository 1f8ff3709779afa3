// Every module's document of the loaded producer, for each transport type an interface or a
// device can have, against the GenApi schema and read feature by feature by Aravis.
#include "ProducerChain.h"

namespace ModuleFeaturesTest {
namespace {

enum class Module { system, interface_module, device, data_stream };

struct DocumentCase {
    const char* name;
    Module module;
    const char* tl_type; // of the registry's interface; null keeps the default registry
};

class EveryModuleDocument : public ProducerChain, public testing::WithParamInterface<DocumentCase> {};

TEST_P(EveryModuleDocument, ValidatesAndEveryReadableFeatureReads)
{
    const DocumentCase& c = GetParam();
    if (c.tl_type != nullptr)
        set_up_registry(c.tl_type, 2);
    PORT_HANDLE hPort = nullptr;
    switch (c.module) {
    case Module::system: ASSERT_NO_FATAL_FAILURE(open_system()); hPort = hTL; break;
    case Module::interface_module: ASSERT_NO_FATAL_FAILURE(open_interface()); hPort = hIface; break;
    case Module::device: ASSERT_NO_FATAL_FAILURE(open_device()); hPort = hDevice; break;
    case Module::data_stream: ASSERT_NO_FATAL_FAILURE(open_stream()); hPort = hStream; break;
    }
    for (const std::string& failure : document_failures(producer_port_api(gentl), hPort))
        ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P(
    Modules, EveryModuleDocument,
    testing::Values(DocumentCase{"System", Module::system, nullptr},
                    DocumentCase{"InterfaceCustom", Module::interface_module, nullptr},
                    DocumentCase{"InterfaceGigEVision", Module::interface_module, "GEV"},
                    DocumentCase{"InterfaceUSB3Vision", Module::interface_module, "U3V"},
                    DocumentCase{"InterfaceCameraLink", Module::interface_module, "CL"},
                    DocumentCase{"DeviceCustom", Module::device, nullptr},
                    DocumentCase{"DeviceGigEVision", Module::device, "GEV"},
                    DocumentCase{"DataStream", Module::data_stream, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ModuleFeaturesTest
