#pragma once
#include <genicam_gen/reference_documents.h>

#include <string_view>

namespace GenTL::Producer {

// The embedded reference document a module port copies its standard features from.
inline std::string_view module_reference_xml(genicam_gen::reference_module module)
{
    const genicam_gen::reference_xml_text& document = genicam_gen::reference_xml_document(module);
    return {document.text, document.length};
}

// Start addresses of the modules' register maps.
inline constexpr uint64_t system_register_start = 0x0A120000;
inline constexpr uint64_t interface_register_start = 0x0B120000;
inline constexpr uint64_t device_register_start = 0x0C120000;
inline constexpr uint64_t remote_device_register_start = 0x0D120000;
inline constexpr uint64_t data_stream_register_start = 0x0E120000;

} // namespace GenTL::Producer
