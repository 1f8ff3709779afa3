#include <platform/regular_file.h>

#include "../common/bounded_read.h"
#include "file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace platform {
namespace {

using file_calls::descriptor;
using file_calls::last_error;

// Opens without blocking and makes sure the descriptor refers to a regular file.
descriptor open_regular(const std::string& path, int flags, std::error_code& error, struct stat& status)
{
    descriptor file{::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666)};
    if (file.get() < 0) {
        error = last_error();
        return file;
    }
    if (::fstat(file.get(), &status) != 0) {
        error = last_error();
        return descriptor{-1};
    }
    if (!S_ISREG(status.st_mode)) {
        error = file_calls::not_a_regular_file_error();
        return descriptor{-1};
    }
    error.clear();
    return file;
}

} // namespace

std::string read_regular_file(const std::string& path, std::error_code& error, std::uint64_t longest)
{
    struct stat status {};
    const descriptor file = open_regular(path, O_RDONLY, error, status);
    if (error)
        return {};
    return read_bounded(static_cast<std::uint64_t>(status.st_size), longest, error,
                        [&](char* bytes, size_t count) -> std::optional<size_t> {
                            for (;;) {
                                const ssize_t got = ::read(file.get(), bytes, count);
                                if (got >= 0)
                                    return static_cast<size_t>(got);
                                if (errno != EINTR) {
                                    error = last_error();
                                    return std::nullopt;
                                }
                            }
                        });
}

} // namespace platform
