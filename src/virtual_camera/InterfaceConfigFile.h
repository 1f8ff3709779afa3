#pragma once
#include "util/Error.h"

#include "virtual_camera/RegisteredInterface.h"
#include "virtual_camera/ConfigTextScan.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace VirtualCamera {

// A configuration file read and parsed, not yet applied to an interface. Reading may wait on the file
// system, so it happens before any lock is taken.
struct config_document {
    nlohmann::json root;
    std::string path; // as given, for the load's warnings
    repeated_keys_found repeated_keys; // seen while parsing, named when the document is applied
    std::string text; // as read, so that a refusal shows a number as the file writes it
};

// Reads and parses a regular file; anything else (a FIFO, a device, a directory) and a file too large to be a
// configuration are refused without reading them, and one nested too deep before its document is built. The whole
// file is one JSON value. A failure, running out of memory among them, is logged, naming the file, and answers
// -1001.
GenTL::Expected<config_document> read_config_document(std::string_view path);

// Adds the document's devices to the interface. Devices of the interface with the identifier of a
// loaded one are taken out through `remove` (by default they are marked removed). On any failure the
// interface is left unchanged, and the log names the file, the device and the key. What the load ignores or
// cannot follow (an unknown key, a key or an Id given twice, a value off its increment, a source that does not
// open) is logged as a warning.
GenTL::Error apply_config_document(registered_interface& iface, const config_document& document,
                                   const device_remover& remove = {});

// Reads the file, then applies it.
GenTL::Error load_interface_config(registered_interface& iface, std::string_view path,
                                   const device_remover& remove = {});

// Writes the devices the interface lists (`listed_devices`) as a JSON configuration file; a path beginning with
// "stdout" prints the document indented to standard output instead, with a warning where the path is longer. Only
// a regular file is written, replaced whole (platform::whole_file), and the interface is not locked while it is.
GenTL::Error save_interface_config(registered_interface& iface, std::string_view path);

} // namespace VirtualCamera
