#pragma once
#include <platform/temporary_file.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// Why a file was not replaced: the step, the name it worked on (the path given, or the folder) and the system's
// reason.
struct replace_failure {
    enum class step {
        find_file,    // the path names no regular file, or its links cannot be followed
        create,       // no new file can be made in the folder
        permissions,  // the new file cannot take the old one's permission bits
        write,        // the new file cannot be written or flushed to disk
        rename,       // the new file cannot take the old one's place
        flush_folder, // the file was replaced, but the folder cannot be flushed to disk
    };
    step failed;
    std::string name;
    std::error_code error;
};

// A file that a user keeps, replaced whole or left as it was. The content goes to a new file of a unique name in
// the file's folder (a temporary_file), which takes the old file's permission bits; at the commit it is flushed to
// disk and takes the old file's place in one rename, so that a reader sees the old file or the new one, never a
// part; then the folder is flushed. A path that is a symbolic link keeps its link: the file it points to is
// replaced, or made. A failure before the rename, or a file dropped before its commit, leaves the old file as it
// was and no new one.
class whole_file {
public:
    // Finds the file and makes the new one; `failure` says why not.
    whole_file(std::string path, std::optional<replace_failure>& failure);

    // Each failure removes the new file at once; the object is then only to be dropped.
    std::optional<replace_failure> write(std::string_view bytes);
    std::optional<replace_failure> commit();

    // Empty once committed or given up.
    const std::string& temporary_path() const;

private:
    std::optional<replace_failure> failed(replace_failure::step at, std::error_code error);

    std::string path_;
    std::filesystem::path target_; // the path, or the file its links end at
    std::optional<temporary_file> new_file_;
};

} // namespace platform
