#pragma once
#include "gentl_producer/Error.h"

#include "virtual_camera/RegisteredInterface.h"

#include <string_view>

namespace VirtualCamera {

// Loads the devices of a JSON configuration file into the interface. Devices of the interface with
// the identifier of a loaded one are taken out through `remove` (by default they are marked removed).
// On any failure the interface is left unchanged.
GenTL::Error load_interface_config(registered_interface& iface, std::string_view path,
                                   const device_remover& remove = {});

// Writes the interface's devices as a JSON configuration file; a path beginning with "stdout" prints
// the document indented to standard output instead.
GenTL::Error save_interface_config(registered_interface& iface, std::string_view path);

} // namespace VirtualCamera
