#pragma once
#include <optional>
#include <string>

namespace platform {

// The separator of the folders in a list such as GENICAM_GENTL64_PATH.
#if defined(_WIN32)
inline constexpr char path_list_separator = ';';
#else
inline constexpr char path_list_separator = ':';
#endif

// A variable of the process's environment in UTF-8, as the user set it; none when it is not set.
std::optional<std::string> environment_variable(const char* name);

// Sets a variable of the process's environment to UTF-8 text, or removes it; false when the system refuses.
bool set_environment_variable(const char* name, const std::optional<std::string>& value);

} // namespace platform
