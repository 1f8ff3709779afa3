#pragma once
#include "gentl_producer/Error.h"

#include "virtual_camera/RegisteredInterface.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace VirtualCamera {

// A configuration file read and parsed, not yet applied to an interface. Reading may wait on the file
// system, so it happens before any lock is taken.
struct config_document {
    nlohmann::json root;
    std::string path; // as given, for the load's warnings
};

// Reads and parses a regular file; anything else (a FIFO, a device, a directory) is refused without
// waiting. A failure is logged and answers -1001.
GenTL::Expected<config_document> read_config_document(std::string_view path);

// Adds the document's devices to the interface. Devices of the interface with the identifier of a
// loaded one are taken out through `remove` (by default they are marked removed). On any failure the
// interface is left unchanged. What the load ignores or cannot follow (an unknown key, an Id given twice,
// a GeneratorSourcePath that is neither a file nor a folder) is logged as a warning.
GenTL::Error apply_config_document(registered_interface& iface, const config_document& document,
                                   const device_remover& remove = {});

// Reads the file, then applies it.
GenTL::Error load_interface_config(registered_interface& iface, std::string_view path,
                                   const device_remover& remove = {});

// Writes the interface's devices as a JSON configuration file; a path beginning with "stdout" prints
// the document indented to standard output instead. Only a regular file is written, and the interface
// is not locked while it is.
GenTL::Error save_interface_config(registered_interface& iface, std::string_view path);

} // namespace VirtualCamera
