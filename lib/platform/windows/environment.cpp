#include <platform/environment.h>

#include "unicode.h"

#include <windows.h>

#include <cstdlib>

namespace platform {

// Read from the process's environment block, which SetEnvironmentVariableW and the C library's _wputenv both
// change, in UTF-16: the C library's narrow copy holds the ANSI code page's bytes.
std::optional<std::string> environment_variable(const char* name)
{
    const std::wstring wide_name = unicode::widen(name);
    std::wstring value(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND)
                return std::nullopt;
            return std::string{};
        }
        if (length < value.size()) {
            value.resize(length);
            return unicode::narrow(value);
        }
        // Too small: the answer is the size needed, with the terminating zero.
        value.assign(length, L'\0');
    }
}

bool set_environment_variable(const char* name, const std::optional<std::string>& value)
{
    const std::wstring wide_name = unicode::widen(name);
    const std::wstring wide_value = value ? unicode::widen(*value) : std::wstring{};
    // The C library's copy too, for code that reads it with getenv.
    _wputenv_s(wide_name.c_str(), wide_value.c_str());
    return SetEnvironmentVariableW(wide_name.c_str(), value ? wide_value.c_str() : nullptr) != 0;
}

} // namespace platform
