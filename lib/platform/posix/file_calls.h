#pragma once
#include "../common/file_error.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

// What the file functions of this library share: a descriptor closed on every path out, and their errors.
namespace platform::file_calls {

inline std::error_code last_error() noexcept
{
    return {errno, std::system_category()};
}

using platform::file_error;
using platform::make_error;

// For a name that exists but is no regular file.
inline std::error_code not_a_regular_file_error() noexcept
{
    return make_error(file_error::not_a_regular_file);
}

// Closes on every path out.
class descriptor {
public:
    descriptor() noexcept = default;
    explicit descriptor(int fd) noexcept : fd_(fd) {}
    ~descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    descriptor(descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    descriptor& operator=(descriptor&& other) noexcept
    {
        if (this != &other) {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }

    int get() const noexcept { return fd_; }

private:
    int fd_ = -1;
};

} // namespace platform::file_calls
