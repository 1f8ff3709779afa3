#include <platform/regular_file.h>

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
    const auto too_large = [&] {
        error = std::make_error_code(std::errc::file_too_large);
        return std::string{};
    };
    if (static_cast<std::uint64_t>(status.st_size) > longest)
        return too_large();
    std::string content;
    // The size is a first guess only: the file may grow or shrink while it is read.
    content.resize(static_cast<size_t>(status.st_size) + 1);
    size_t filled = 0;
    for (;;) {
        if (filled > longest)
            return too_large();
        if (filled == content.size()) {
            // One byte past the limit is enough to tell that the file passed it.
            const std::uint64_t doubled = content.size() * 2;
            content.resize(static_cast<size_t>(longest < doubled ? longest + 1 : doubled));
        }
        const ssize_t got = ::read(file.get(), content.data() + filled, content.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = last_error();
            return {};
        }
        if (got == 0)
            break;
        filled += static_cast<size_t>(got);
    }
    content.resize(filled);
    return content;
}

replace_outcome replace_regular_file(const std::string& path, std::string_view content)
{
    replace_outcome outcome;
    whole_file file(path, outcome.failure);
    if (!outcome.failure)
        outcome.failure = file.write(content);
    if (!outcome.failure)
        outcome.failure = file.commit();
    // A flush of the folder fails after the file took its new owner.
    if (!outcome.failure || outcome.failure->failed == replace_failure::step::flush_folder)
        outcome.owner_changed = file.owner_changed();
    return outcome;
}

} // namespace platform
