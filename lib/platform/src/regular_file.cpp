#include <platform/regular_file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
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

// Closes on every path out; a failed close of a written file is reported by `replace_regular_file`.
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

using step = replace_failure::step;

// The kernel's own limit for the links of one path.
constexpr int most_links_followed = 40;
// Of the file's name, as much as the new file's name repeats: the name must stay within the folder's limit.
constexpr std::size_t longest_name_kept = 64;
// A name is taken only by a file that an earlier process of the same number left behind.
constexpr int most_name_attempts = 100;

std::optional<replace_failure> failed(step at, const std::string& name, std::error_code error)
{
    return replace_failure{at, name, error};
}

// The file a replace writes: the path, or the file its links end at; with the old file's permission bits when it
// is there.
struct replaced_file {
    std::filesystem::path path;
    std::optional<mode_t> mode;
};

std::optional<replace_failure> find_replaced_file(const std::string& path, replaced_file& found)
{
    if (path.empty())
        return failed(step::find_file, path, std::make_error_code(std::errc::no_such_file_or_directory));
    std::filesystem::path current = path;
    for (int followed = 0;; ++followed) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0) {
            if (errno != ENOENT)
                return failed(step::find_file, path, last_error());
            if (!current.has_filename())
                return failed(step::find_file, path, std::make_error_code(std::errc::is_a_directory));
            found = {current, std::nullopt};
            return std::nullopt;
        }
        if (S_ISREG(status.st_mode)) {
            found = {current, status.st_mode & 07777};
            return std::nullopt;
        }
        if (!S_ISLNK(status.st_mode))
            return failed(step::find_file, path, not_a_regular_file_error());
        if (followed == most_links_followed)
            return failed(step::find_file, path, std::make_error_code(std::errc::too_many_symbolic_link_levels));
        std::error_code error;
        const std::filesystem::path link = std::filesystem::read_symlink(current, error);
        if (error)
            return failed(step::find_file, path, error);
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
}

// A new file in `folder` that no other writer shares: the process's number and a count in its name, and made only
// where no file of that name is.
descriptor create_unique_file(const std::filesystem::path& folder, const std::string& name,
                              std::filesystem::path& created, std::error_code& error)
{
    static std::atomic<std::uint64_t> made{0};
    // Appended piece by piece: GCC 12 warns falsely of overlapping copies in a chain of + on a literal.
    std::string stem(1, '.');
    stem.append(name, 0, longest_name_kept).append(1, '.').append(std::to_string(::getpid())).append(1, '.');
    for (int attempt = 0; attempt < most_name_attempts; ++attempt) {
        created = folder / (stem + std::to_string(made++) + ".tmp");
        descriptor file{::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666)};
        if (file.get() >= 0) {
            error.clear();
            return file;
        }
        error = last_error();
        if (errno != EEXIST)
            break;
    }
    return descriptor{-1};
}

bool write_all(int fd, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        content.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// A file system that cannot flush a folder says so with EINVAL: the rename is then as lasting as it can be.
std::error_code flush_folder(const std::filesystem::path& folder)
{
    const descriptor opened{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (opened.get() < 0)
        return last_error();
    if (::fsync(opened.get()) != 0 && errno != EINVAL)
        return last_error();
    return {};
}

// Removes the new file unless it took the old one's place.
class unlinked_unless_kept {
public:
    explicit unlinked_unless_kept(std::filesystem::path path) : path_(std::move(path)) {}
    ~unlinked_unless_kept()
    {
        if (!kept_)
            ::unlink(path_.c_str());
    }
    unlinked_unless_kept(const unlinked_unless_kept&) = delete;
    unlinked_unless_kept& operator=(const unlinked_unless_kept&) = delete;
    void keep() noexcept { kept_ = true; }

private:
    std::filesystem::path path_;
    bool kept_ = false;
};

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

std::optional<replace_failure> replace_regular_file(const std::string& path, std::string_view content)
{
    replaced_file target;
    if (auto failure = find_replaced_file(path, target))
        return failure;
    const std::filesystem::path folder = target.path.has_parent_path() ? target.path.parent_path() : ".";
    std::filesystem::path created;
    std::error_code error;
    descriptor file = create_unique_file(folder, target.path.filename().string(), created, error);
    if (error)
        return failed(step::create, folder.string(), error);
    unlinked_unless_kept removed(created);
    if (target.mode && ::fchmod(file.get(), *target.mode) != 0)
        return failed(step::permissions, path, last_error());
    if (!write_all(file.get(), content) || ::fsync(file.get()) != 0 || !file.close())
        return failed(step::write, path, last_error());
    if (::rename(created.c_str(), target.path.c_str()) != 0)
        return failed(step::rename, path, last_error());
    removed.keep();
    if (const std::error_code flushed = flush_folder(folder))
        return failed(step::flush_folder, folder.string(), flushed);
    return std::nullopt;
}

} // namespace platform
