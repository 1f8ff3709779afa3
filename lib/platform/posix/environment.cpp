/*
 * Reads and changes environment variables, keeping unset apart from empty: nullopt reports a
 * missing variable, and passing nullopt removes one.
 */
#include <platform/environment.h>

#include <cstdlib>

namespace platform {

std::optional<std::string> environment_variable(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

bool set_environment_variable(const char* name, const std::optional<std::string>& value)
{
    return (value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name)) == 0;
}

} // namespace platform
