#pragma once
#include <system_error>

// The platform layer's own reasons why a file was not read or replaced, beside the system's, alike on every
// system.
namespace platform {

enum class file_error { not_a_regular_file = 1, names_a_folder, read_only, held_open };

std::error_code make_error(file_error error) noexcept;

} // namespace platform
