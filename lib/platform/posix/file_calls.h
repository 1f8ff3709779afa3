#pragma once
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

class file_error_category final : public std::error_category {
public:
    const char* name() const noexcept override { return "file"; }
    std::string message(int) const override { return "not a regular file"; }
};

// For a name that exists but is no regular file.
inline std::error_code not_a_regular_file_error() noexcept
{
    static const file_error_category category;
    return {1, category};
}

// Closes on every path out.
class descriptor {
public:
    explicit descriptor(int fd) noexcept : fd_(fd) {}
    ~descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    descriptor(descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    descriptor& operator=(descriptor&&) = delete;

    int get() const noexcept { return fd_; }

private:
    int fd_;
};

} // namespace platform::file_calls
