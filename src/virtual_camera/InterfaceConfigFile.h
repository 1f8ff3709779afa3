#pragma once
#include "gentl_producer/Error.h"

#include <string_view>

namespace VirtualCamera {

struct registered_interface;

// Loads the devices of a JSON configuration file into the interface.
GenTL::Error load_interface_config(registered_interface& iface, std::string_view path);

} // namespace VirtualCamera
