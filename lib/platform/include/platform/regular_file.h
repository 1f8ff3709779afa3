#pragma once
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

// Why a replace failed: the step, the name it worked on (the path given, or the folder) and the system's reason.
struct replace_failure {
    enum class step {
        find_file,    // the path names no regular file, or its links cannot be followed
        create,       // no new file can be made in the folder
        permissions,  // the new file cannot take the old one's permission bits
        write,        // the new file cannot be written or flushed to disk
        rename,       // the new file cannot take the old one's place
        flush_folder, // the file was replaced, but the folder cannot be flushed to disk
    };
    step failed;
    std::string name;
    std::error_code error;
};

// Replaces a regular file whole, or leaves it as it was. The content goes to a new file of a unique name in the
// file's folder, is flushed to disk and takes the old file's place in one rename, so that a reader sees the old
// file or the new one, never a part; then the folder is flushed. The new file keeps the old one's permission bits.
// A path that is a symbolic link keeps its link: the file it points to is replaced, or made. On any failure before
// the rename the new file is removed. Empty when the file was replaced.
std::optional<replace_failure> replace_regular_file(const std::string& path, std::string_view content);

} // namespace platform
