#pragma once
#include <platform/whole_file.h>

#include <sys/stat.h>

#include <optional>
#include <string>
#include <system_error>

// What a new file takes of the old one it replaces, beside its content and its permission bits.
namespace platform::kept_attributes {

// Gives the new file the old one's owner and group where the process may, else the group alone where it may;
// says what the new file has instead.
std::optional<owner_change> keep_owner(int new_file, const struct stat& old);

struct attribute_failure {
    std::string name;
    std::error_code error;
};

// Gives the new file every extended attribute of the old one (its ACL among them), found through `old_file`, and
// removes those that the old one lacks (an ACL the new one took from its folder). The first attribute that the new
// file cannot take, and why, or no name where the old file's list of them cannot be read; the file system's lack of
// attributes is no failure.
std::optional<attribute_failure> copy_extended_attributes(const std::string& old_file, int new_file);

} // namespace platform::kept_attributes
