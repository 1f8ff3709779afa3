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

// The library's own reasons, beside the system's.
enum class file_error { not_a_regular_file = 1, names_a_folder, read_only };

class file_error_category final : public std::error_category {
public:
    const char* name() const noexcept override { return "file"; }
    std::string message(int value) const override
    {
        switch (static_cast<file_error>(value)) {
        case file_error::names_a_folder: return "the path names a folder, not a file";
        case file_error::read_only: return "the file is read-only";
        default: return "not a regular file";
        }
    }
};

inline std::error_code make_error(file_error error) noexcept
{
    static const file_error_category category;
    return {static_cast<int>(error), category};
}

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
