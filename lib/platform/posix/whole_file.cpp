#include <platform/whole_file.h>

#include "file_calls.h"
#include "kept_attributes.h"
#include "temporary_name.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

namespace platform {
namespace {

using file_calls::descriptor;
using file_calls::last_error;
using step = replace_failure::step;

// The kernel's own limit for the links of one path.
constexpr int most_links_followed = 40;

std::error_code no_regular_file(mode_t mode)
{
    return S_ISDIR(mode) ? file_calls::make_error(file_calls::file_error::names_a_folder)
                         : file_calls::not_a_regular_file_error();
}

// The file a replace writes: the path, or the file its links end at.
std::error_code find_replaced_file(const std::string& path, std::filesystem::path& found)
{
    if (path.empty())
        return std::make_error_code(std::errc::no_such_file_or_directory);
    std::filesystem::path current = path;
    for (int followed = 0;; ++followed) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0) {
            if (errno != ENOENT)
                return last_error();
            // "name/" names a folder, though none is there.
            if (!current.has_filename())
                return file_calls::make_error(file_calls::file_error::names_a_folder);
            found = current;
            return {};
        }
        if (S_ISREG(status.st_mode)) {
            found = current;
            return {};
        }
        if (!S_ISLNK(status.st_mode))
            return no_regular_file(status.st_mode);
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

// Where the process's open files are named, so that an unnamed file can be given a name.
std::string descriptor_path(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// What a process that ended before its commit left beside the file, under the names a new file of it takes: on a
// file system without unnamed files, or in the moment between the naming of an unnamed one and its rename.
void remove_leftovers(int folder, const std::string& name)
{
    const int listed = ::dup(folder);
    if (listed < 0)
        return;
    DIR* entries = ::fdopendir(listed);
    if (entries == nullptr) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        struct stat status {};
        if (temporary_name::left_by_ended_process(entry->d_name, name) &&
            ::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode))
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(entries);
}

// Only a user who may write the file replaces it; a file that nobody may write is meant to stay, also for a
// user whom the permission bits do not stop.
bool read_only(int folder, const std::string& name, mode_t mode)
{
    return (mode & 0222) == 0 || (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES);
}

// The old file's permission bits, without the setuid bit where the new file lost the owner and without the
// setgid bit where it lost the group.
mode_t kept_mode(const struct stat& old, int new_file)
{
    mode_t mode = old.st_mode & 07777;
    struct stat now {};
    const bool known = ::fstat(new_file, &now) == 0;
    if (!known || now.st_uid != old.st_uid)
        mode &= ~mode_t{S_ISUID};
    if (!known || now.st_gid != old.st_gid)
        mode &= ~mode_t{S_ISGID};
    return mode;
}

} // namespace

std::optional<std::uint64_t> file_size_limit() noexcept
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

struct whole_file::state {
    std::string path;             // as given
    std::filesystem::path target; // the path, or the file its links end at
    std::string name;             // the target's, in its folder
    descriptor folder;
    // Set when the folder could be opened only to work in it, not to read or flush it.
    std::error_code folder_unreadable;
    std::optional<struct stat> old; // the old file's status, when it is there
    descriptor file;                // the new file
    bool unnamed = false;
    std::string temporary_name; // its name in the folder, while it has one
    std::string temporary_path;
    std::uint64_t written = 0;
    std::optional<owner_change> owner;

    std::optional<replace_failure> failed(step at, std::error_code error)
    {
        drop();
        return replace_failure{at, path, error, old.has_value()};
    }

    std::optional<replace_failure> failed_in_folder(step at, std::error_code error)
    {
        drop();
        return replace_failure{at, folder_of(target).string(), error, old.has_value()};
    }

    // Removes the new file.
    void drop() noexcept
    {
        file = descriptor{};
        if (!temporary_name.empty())
            ::unlinkat(folder.get(), temporary_name.c_str(), 0);
        temporary_name.clear();
        temporary_path.clear();
    }

    void named(std::string made)
    {
        temporary_name = std::move(made);
        temporary_path = (folder_of(target) / temporary_name).string();
    }

    std::optional<replace_failure> open_folder()
    {
        const std::filesystem::path folder_path = folder_of(target);
        folder = descriptor{::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        if (folder.get() < 0 && errno == EACCES) {
            folder_unreadable = last_error();
            folder = descriptor{::open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
        }
        if (folder.get() < 0)
            return failed_in_folder(step::create, last_error());
        return std::nullopt;
    }

    // The file as the folder holds it now; the name may have changed since the path was followed.
    std::optional<replace_failure> find_old_file()
    {
        struct stat status {};
        if (::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                return std::nullopt;
            return failed(step::find_file, last_error());
        }
        if (!S_ISREG(status.st_mode))
            return failed(step::find_file, no_regular_file(status.st_mode));
        old = status;
        if (read_only(folder.get(), name, status.st_mode))
            return failed(step::read_only, file_calls::make_error(file_calls::file_error::read_only));
        return std::nullopt;
    }

    // Unnamed where the file system makes such files and the process can name it later; else under a new name.
    std::optional<replace_failure> create()
    {
        const mode_t mode = old ? 0600 : 0666;
        if (folder_unreadable.value() == 0)
            remove_leftovers(folder.get(), name);
        file = descriptor{::openat(folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode)};
        if (file.get() >= 0) {
            struct stat status {};
            if (::stat(descriptor_path(file.get()).c_str(), &status) == 0) {
                unnamed = true;
                return std::nullopt;
            }
            file = descriptor{};
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return failed_in_folder(step::create, last_error());
        }
        std::string made;
        const std::error_code error = temporary_name::make_under_new_name(name, [&](const std::string& candidate) {
            file = descriptor{
                ::openat(folder.get(), candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode)};
            return file.get() >= 0;
        }, made);
        if (error)
            return failed_in_folder(step::create, error);
        named(std::move(made));
        return std::nullopt;
    }

    // The owner, the extended attributes and the permission bits, in that order: a change of owner clears the
    // setuid and setgid bits, and an ACL sets the group bits.
    std::optional<replace_failure> keep_attributes()
    {
        owner = kept_attributes::keep_owner(file.get(), *old);
        const descriptor old_file{::openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)};
        if (old_file.get() < 0)
            return failed(step::attributes, last_error());
        struct stat status {};
        const std::string through_descriptor = descriptor_path(old_file.get());
        const std::string old_path =
            ::stat(through_descriptor.c_str(), &status) == 0 ? through_descriptor : target.string();
        if (const auto lost = kept_attributes::copy_extended_attributes(old_path, file.get())) {
            // An old file whose list of attributes cannot be read is not found whole.
            if (lost->name.empty())
                return failed(step::find_file, lost->error);
            drop();
            return replace_failure{step::attributes, lost->name, lost->error, true};
        }
        return keep_mode();
    }

    std::optional<replace_failure> keep_mode()
    {
        if (old && ::fchmod(file.get(), kept_mode(*old, file.get())) != 0)
            return failed(step::permissions, last_error());
        return std::nullopt;
    }

    std::error_code name_unnamed_file()
    {
        std::string made;
        const std::string source = descriptor_path(file.get());
        const std::error_code error = temporary_name::make_under_new_name(name, [&](const std::string& candidate) {
            return ::linkat(AT_FDCWD, source.c_str(), folder.get(), candidate.c_str(), AT_SYMLINK_FOLLOW) == 0;
        }, made);
        if (!error)
            named(std::move(made));
        return error;
    }

    std::error_code flush_folder() const
    {
        if (folder_unreadable)
            return folder_unreadable;
        // A file system that cannot flush a folder says so with EINVAL: the rename is then as lasting as it can be.
        if (::fsync(folder.get()) != 0 && errno != EINVAL)
            return last_error();
        return {};
    }
};

whole_file::whole_file(std::string path, std::optional<replace_failure>& failure) : state_(std::make_unique<state>())
{
    state& s = *state_;
    s.path = std::move(path);
    if (const std::error_code error = find_replaced_file(s.path, s.target)) {
        failure = replace_failure{step::find_file, s.path, error, false};
        return;
    }
    s.name = s.target.filename().string();
    failure = s.open_folder();
    if (!failure)
        failure = s.find_old_file();
    if (!failure)
        failure = s.create();
    if (!failure && s.old)
        failure = s.keep_attributes();
}

whole_file::~whole_file()
{
    state_->drop();
}

std::optional<replace_failure> whole_file::write(std::string_view bytes)
{
    state& s = *state_;
    if (s.file.get() < 0)
        return s.failed(step::write, std::make_error_code(std::errc::bad_file_descriptor));
    // Past the limit the system would end the process (SIGXFSZ), or fail the write part-way.
    if (const auto limit = file_size_limit(); limit && (s.written > *limit || bytes.size() > *limit - s.written))
        return s.failed(step::write, std::make_error_code(std::errc::file_too_large));
    while (!bytes.empty()) {
        const ssize_t written = ::write(s.file.get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return s.failed(step::write, last_error());
        bytes.remove_prefix(static_cast<std::size_t>(written));
        s.written += static_cast<std::uint64_t>(written);
    }
    return std::nullopt;
}

std::optional<replace_failure> whole_file::commit()
{
    state& s = *state_;
    if (s.file.get() < 0)
        return s.failed(step::write, std::make_error_code(std::errc::bad_file_descriptor));
    // A write by a user without the right to keep them clears the setuid and setgid bits.
    if (const auto failure = s.keep_mode())
        return failure;
    // The bytes reach the disk before the name does, so that a crash leaves the old file or the whole new one.
    if (::fsync(s.file.get()) != 0)
        return s.failed(step::write, last_error());
    // An unnamed file is named only now, the rename right after: a process ended between the two leaves the whole
    // new file under its hidden name.
    if (s.unnamed)
        if (const std::error_code error = s.name_unnamed_file())
            return s.failed(step::rename, error);
    if (::renameat(s.folder.get(), s.temporary_name.c_str(), s.folder.get(), s.name.c_str()) != 0)
        return s.failed(step::rename, last_error());
    s.temporary_name.clear();
    s.temporary_path.clear();
    // Flushed already: a close has nothing left to report.
    s.file = descriptor{};
    if (const std::error_code flushed = s.flush_folder())
        return replace_failure{step::flush_folder, folder_of(s.target).string(), flushed, s.old.has_value()};
    return std::nullopt;
}

const std::string& whole_file::temporary_path() const
{
    return state_->temporary_path;
}

const std::optional<owner_change>& whole_file::owner_changed() const
{
    return state_->owner;
}

} // namespace platform
