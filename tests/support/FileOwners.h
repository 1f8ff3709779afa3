#pragma once
// What the tests of a replaced file's owner and of its path share.
#include <grp.h>
#include <pwd.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace file_cases {

// A user and a group as a replace names them: "name:group", or the numbers the system has no name for.
inline std::string user_and_group(uid_t user, gid_t group)
{
    const passwd* account = ::getpwuid(user);
    const struct group* members = ::getgrgid(group);
    return (account ? std::string(account->pw_name) : std::to_string(user)) + ":" +
           (members ? std::string(members->gr_name) : std::to_string(group));
}

// Folders below `base` in which a file named `name` has a path `length` bytes long: each at most 200 bytes, each
// taking its name and a slash, the last at least one byte long.
inline std::filesystem::path folder_for_path_of(const std::filesystem::path& base, const std::string& name,
                                                std::size_t length)
{
    std::filesystem::path folder = base;
    for (std::size_t left = length - name.size() - 1 - base.string().size(); left > 0;) {
        const std::size_t taken = left > 402 ? 201 : left > 201 ? left / 2 : left;
        folder /= std::string(taken - 1, 'd');
        left -= taken;
    }
    return folder;
}

} // namespace file_cases
