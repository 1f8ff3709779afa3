#pragma once
#include <string>

namespace platform {

// Absolute, symlink-free path of the loaded file (library or executable) that contains `address`;
// empty when it cannot be found.
std::string module_path_of(const void* address);

// Absolute path of the running program's file; empty when it cannot be found.
std::string executable_path();

} // namespace platform
