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
// between a check and the open can block the caller or feed it endlessly. A replace never opens the old file's content.

// The content of a regular file; `error` is set and the result empty on failure. A file of more than `longest`
// bytes fails with std::errc::file_too_large, before its size is allocated.
std::string read_regular_file(const std::string& path, std::error_code& error,
                              std::uint64_t longest = std::numeric_limits<std::uint64_t>::max());

// What a replace did: why it failed, or, where it replaced the file, what it could not keep of the old one.
struct replace_outcome {
    std::optional<replace_failure> failure;
    std::optional<owner_change> owner_changed;
};

// Replaces a regular file whole with `content`, or leaves it as it was: a whole_file written at once.
replace_outcome replace_regular_file(const std::string& path, std::string_view content);

} // namespace platform
