#pragma once
#include <optional>
#include <string>

namespace qrv_grab {

// The first file ending in ".cti" in the directories that GENICAM_GENTL64_PATH lists (':'-separated), in
// the listed order and by name within a directory.
std::optional<std::string> find_producer_on_path();

} // namespace qrv_grab
