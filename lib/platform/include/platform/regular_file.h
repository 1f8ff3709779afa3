#pragma once
#include <platform/whole_file.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// Whole-file reads and replaces of files a user names. A read opens the file without waiting (a FIFO nobody
// writes to, a device) and checks its type on the open descriptor, so neither a special file nor a name swapped
// between a check and the open can block the caller or feed it endlessly. A replace never opens the old file.

// The content of a regular file; `error` is set and the result empty on failure. A file of more than `longest`
// bytes fails with std::errc::file_too_large, before its size is allocated.
std::string read_regular_file(const std::string& path, std::error_code& error,
                              std::uint64_t longest = std::numeric_limits<std::uint64_t>::max());

// Replaces a regular file whole with `content`, or leaves it as it was: a whole_file written at once. Empty when
// the file was replaced.
std::optional<replace_failure> replace_regular_file(const std::string& path, std::string_view content);

} // namespace platform
