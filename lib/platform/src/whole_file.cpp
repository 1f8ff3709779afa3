#include <platform/whole_file.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

namespace platform {
namespace {

std::error_code last_error() noexcept
{
    return {errno, std::system_category()};
}

// ".<name>.<six letters>" beside the file: hidden, and in the same file system, so that the rename is one step.
std::string temporary_name(const std::string& path, std::mt19937& random)
{
    static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::size_t slash = path.rfind('/');
    const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    std::string name = path.substr(0, name_at) + "." + path.substr(name_at) + ".";
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    for (int i = 0; i < 6; ++i)
        name += letters[pick(random)];
    return name;
}

} // namespace

whole_file::whole_file(std::string path, std::error_code& error) : path_(std::move(path))
{
    std::mt19937 random{std::random_device{}()};
    // O_EXCL takes a name nobody has; another run's temporary file of the same name only costs a retry.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = temporary_name(path_, random);
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd_ >= 0) {
            temporary_ = std::move(candidate);
            error.clear();
            return;
        }
        if (errno != EEXIST)
            break;
    }
    error = last_error();
}

whole_file::~whole_file()
{
    discard();
}

void whole_file::discard() noexcept
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

void whole_file::write(std::string_view bytes, std::error_code& error)
{
    error.clear();
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            error = last_error();
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void whole_file::commit(std::error_code& error)
{
    // The bytes reach the disk before the name does, so that a crash leaves the old file or the whole new one.
    if (::fdatasync(fd_) != 0 || ::close(std::exchange(fd_, -1)) != 0 ||
        ::rename(temporary_.c_str(), path_.c_str()) != 0) {
        error = last_error();
        discard();
        return;
    }
    temporary_.clear();
    error.clear();
}

} // namespace platform
