/*
 * Turns a ModuleType into its text by using the enum value as an index, so the table order has to
 * follow the enum.
 */
#include "gentl_producer/PortInfo.h"

#include <array>

namespace GenTL::Producer {

std::string_view module_type_name(ModuleType module)
{
    static constexpr std::array<std::string_view, 6> names = {"TLSystem",     "TLInterface", "TLDevice",
                                                              "TLDataStream", "TLBuffer",    "Device"};
    // Device is 5 and reads the last entry; a value of 6 would fall back to entry 0.
    const auto index = static_cast<size_t>(module);
    return index < names.size() ? names[index] : names[0];
}

} // namespace GenTL::Producer
