#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// Whole-file reads and writes of files a user names. The file is opened without waiting (a FIFO nobody
// writes to, a device) and its type is checked on the open descriptor, so neither a special file nor a name
// swapped between a check and the open can block the caller or feed it endlessly.

// The content of a regular file; `error` is set and the result empty on failure. A file of more than `longest`
// bytes fails with std::errc::file_too_large, before its size is allocated.
std::string read_regular_file(const std::string& path, std::error_code& error,
                              std::uint64_t longest = std::numeric_limits<std::uint64_t>::max());

// Replaces the content of a regular file, creating it when missing.
void write_regular_file(const std::string& path, std::string_view content, std::error_code& error);

} // namespace platform
