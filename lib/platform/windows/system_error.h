#pragma once
#include "../common/file_error.h"

#include <windows.h>

#include <system_error>

// Windows' error codes as the rest of the producer reads them: the common ones as the portable conditions whose
// texts match Linux's ("No such file or directory"), any other with the system's own text in UTF-8.
namespace platform::system_error {

std::error_code from(DWORD code) noexcept;

inline std::error_code last_error() noexcept
{
    return from(GetLastError());
}

// For a name that exists but is no regular file.
inline std::error_code not_a_regular_file() noexcept
{
    return make_error(file_error::not_a_regular_file);
}

} // namespace platform::system_error
