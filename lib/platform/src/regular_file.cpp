#include <platform/regular_file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace platform {
namespace {

class file_error_category final : public std::error_category {
public:
    const char* name() const noexcept override { return "file"; }
    std::string message(int) const override { return "not a regular file"; }
};

std::error_code last_error() noexcept
{
    return {errno, std::system_category()};
}

// For a name that exists but is no regular file.
std::error_code not_a_regular_file_error() noexcept
{
    static const file_error_category category;
    return {1, category};
}

// Closes on every path out; a failed close of a written file is reported by `write_regular_file`.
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
    bool close() noexcept { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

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
        error = not_a_regular_file_error();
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

void write_regular_file(const std::string& path, std::string_view content, std::error_code& error)
{
    // Truncated only once it is known to be a regular file.
    struct stat status {};
    descriptor file = open_regular(path, O_WRONLY | O_CREAT, error, status);
    if (error)
        return;
    if (::ftruncate(file.get(), 0) != 0) {
        error = last_error();
        return;
    }
    while (!content.empty()) {
        const ssize_t written = ::write(file.get(), content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            error = last_error();
            return;
        }
        content.remove_prefix(static_cast<size_t>(written));
    }
    if (!file.close())
        error = last_error();
}

} // namespace platform
