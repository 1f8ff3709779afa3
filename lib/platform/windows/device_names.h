#pragma once
#include <filesystem>

namespace platform {

// Whether a path's last name is one Windows gives its devices in every folder, with any extension: "NUL",
// "con.txt". Such a path is never opened as a file.
bool names_a_device(const std::filesystem::path& file);

} // namespace platform
