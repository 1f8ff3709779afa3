#pragma once
#include <optional>
#include <string>

namespace qrv_grab {

// The first file ending in ".cti" in the directories that GENICAM_GENTL64_PATH lists (':'-separated), in
// the listed order and by name within a directory.
std::optional<std::string> find_producer_on_path();

// The path to hand to the loader for a producer file: a name without a folder is the file in the current
// folder, which the loader would otherwise search for on the library path. None when there is no such file.
std::optional<std::string> loadable_path(const std::string& path);

} // namespace qrv_grab
