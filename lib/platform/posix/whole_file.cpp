#include <platform/whole_file.h>

#include "file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {
namespace {

using file_calls::descriptor;
using file_calls::last_error;
using step = replace_failure::step;

// The kernel's own limit for the links of one path.
constexpr int most_links_followed = 40;

// The file a replace writes: the path, or the file its links end at; with the old file's permission bits when it
// is there.
struct replaced_file {
    std::filesystem::path path;
    std::optional<mode_t> mode;
};

std::error_code find_replaced_file(const std::string& path, replaced_file& found)
{
    if (path.empty())
        return std::make_error_code(std::errc::no_such_file_or_directory);
    std::filesystem::path current = path;
    for (int followed = 0;; ++followed) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0) {
            if (errno != ENOENT)
                return last_error();
            if (!current.has_filename())
                return std::make_error_code(std::errc::is_a_directory);
            found = {current, std::nullopt};
            return {};
        }
        if (S_ISREG(status.st_mode)) {
            found = {current, status.st_mode & 07777};
            return {};
        }
        if (!S_ISLNK(status.st_mode))
            return file_calls::not_a_regular_file_error();
        if (followed == most_links_followed)
            return std::make_error_code(std::errc::too_many_symbolic_link_levels);
        std::error_code error;
        const std::filesystem::path link = std::filesystem::read_symlink(current, error);
        if (error)
            return error;
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
}

std::filesystem::path folder_of(const std::filesystem::path& file)
{
    return file.has_parent_path() ? file.parent_path() : ".";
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

} // namespace

whole_file::whole_file(std::string path, std::optional<replace_failure>& failure) : path_(std::move(path))
{
    replaced_file target;
    if (const std::error_code error = find_replaced_file(path_, target)) {
        failure = failed(step::find_file, error);
        return;
    }
    target_ = std::move(target.path);
    std::error_code error;
    new_file_.emplace(folder_of(target_), target_.filename().string(), error);
    if (error) {
        new_file_.reset();
        failure = replace_failure{step::create, folder_of(target_).string(), error};
        return;
    }
    if (target.mode && ::fchmod(new_file_->descriptor(), *target.mode) != 0) {
        failure = failed(step::permissions, last_error());
        return;
    }
    failure.reset();
}

std::optional<replace_failure> whole_file::write(std::string_view bytes)
{
    if (!new_file_)
        return failed(step::write, std::make_error_code(std::errc::bad_file_descriptor));
    while (!bytes.empty()) {
        const ssize_t written = ::write(new_file_->descriptor(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return failed(step::write, last_error());
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

std::optional<replace_failure> whole_file::commit()
{
    if (!new_file_)
        return failed(step::write, std::make_error_code(std::errc::bad_file_descriptor));
    // The bytes reach the disk before the name does, so that a crash leaves the old file or the whole new one.
    if (::fsync(new_file_->descriptor()) != 0 || !new_file_->close())
        return failed(step::write, last_error());
    if (::rename(new_file_->path().c_str(), target_.c_str()) != 0)
        return failed(step::rename, last_error());
    new_file_->keep();
    new_file_.reset();
    if (const std::error_code flushed = flush_folder(folder_of(target_)))
        return replace_failure{step::flush_folder, folder_of(target_).string(), flushed};
    return std::nullopt;
}

} // namespace platform
