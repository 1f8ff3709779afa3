#include "kept_attributes.h"

#include "file_calls.h"

#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <vector>

namespace platform::kept_attributes {
namespace {

using file_calls::last_error;

// A user's or a group's name, or its number where the system knows no name.
template <typename Entry, typename Lookup>
std::string name_of(unsigned id, Lookup lookup, char* Entry::*name)
{
    Entry entry{};
    Entry* found = nullptr;
    std::vector<char> buffer(16384);
    if (lookup(id, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return found->*name;
    return std::to_string(id);
}

std::string owner_text(uid_t user, gid_t user_group)
{
    return name_of<passwd>(user, ::getpwuid_r, &passwd::pw_name) + ":" +
           name_of<group>(user_group, ::getgrgid_r, &group::gr_name);
}

// Fills `bytes` by `read` (a listxattr or a getxattr), which gives the size it needs for a null buffer; the
// size may grow between the two calls.
bool read_sized(std::vector<char>& bytes, const std::function<ssize_t(char*, std::size_t)>& read)
{
    for (;;) {
        const ssize_t needed = read(nullptr, 0);
        if (needed < 0)
            return false;
        bytes.resize(static_cast<std::size_t>(needed));
        const ssize_t got = read(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

// The names of a list of attributes, each ended by a NUL.
std::vector<std::string> names_in(const std::vector<char>& list)
{
    std::vector<std::string> names;
    for (auto at = list.begin(); at != list.end();) {
        const auto end = std::find(at, list.end(), '\0');
        if (end != at)
            names.emplace_back(at, end);
        at = end == list.end() ? end : end + 1;
    }
    return names;
}

bool unsupported(int error)
{
    return error == ENOTSUP || error == ENOSYS;
}

} // namespace

std::optional<owner_change> keep_owner(int new_file, const struct stat& old)
{
    if (::fchown(new_file, old.st_uid, old.st_gid) != 0)
        (void)::fchown(new_file, static_cast<uid_t>(-1), old.st_gid);
    struct stat now {};
    if (::fstat(new_file, &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid))
        return std::nullopt;
    return owner_change{owner_text(old.st_uid, old.st_gid), owner_text(now.st_uid, now.st_gid)};
}

std::optional<attribute_failure> copy_extended_attributes(const std::string& old_file, int new_file)
{
    std::vector<char> list;
    if (!read_sized(list, [&](char* to, std::size_t size) { return ::listxattr(old_file.c_str(), to, size); }))
        return unsupported(errno) ? std::nullopt : std::optional(attribute_failure{{}, last_error()});
    const std::vector<std::string> names = names_in(list);
    std::vector<char> value;
    std::vector<char> present;
    for (const std::string& name : names) {
        if (!read_sized(value, [&](char* to, std::size_t size) {
                return ::getxattr(old_file.c_str(), name.c_str(), to, size);
            })) {
            // Gone since the list was read.
            if (errno == ENODATA)
                continue;
            return attribute_failure{name, last_error()};
        }
        // One the new file has already (a security label its folder gives) needs no right to set it.
        if (read_sized(present, [&](char* to, std::size_t size) {
                return ::fgetxattr(new_file, name.c_str(), to, size);
            }) &&
            present == value)
            continue;
        if (::fsetxattr(new_file, name.c_str(), value.data(), value.size(), 0) != 0)
            return attribute_failure{name, last_error()};
    }
    if (read_sized(list, [&](char* to, std::size_t size) { return ::flistxattr(new_file, to, size); }))
        for (const std::string& name : names_in(list))
            if (std::ranges::find(names, name) == names.end())
                (void)::fremovexattr(new_file, name.c_str());
    return std::nullopt;
}

} // namespace platform::kept_attributes
