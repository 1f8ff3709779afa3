#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace GenTL::Producer {

// The module kind that PORT_INFO_MODULE names.
enum class ModuleType : uint8_t {
    TLSystem = 0,
    TLInterface = 1,
    TLDevice = 2,
    TLDataStream = 3,
    TLBuffer = 4,
    Device = 5,
};

// "TLSystem" for values outside the table.
std::string_view module_type_name(ModuleType module);

// A port's identity, fixed at construction.
struct PortInfo {
    std::string vendor;
    std::string model;
    std::string tl_type;
    std::string version;
    std::string port_name; // also the Name of the document's Port node
    ModuleType module = ModuleType::TLSystem;
};

} // namespace GenTL::Producer
