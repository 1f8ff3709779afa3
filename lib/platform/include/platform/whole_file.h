#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// Why a file was not replaced: the step, the name it worked on (the path given, the folder, or the attribute that
// could not be kept) and the system's reason.
struct replace_failure {
    enum class step {
        find_file,    // the path names no regular file, or its links cannot be followed
        read_only,    // the file is there, and the process may not write it, or nobody may
        create,       // no new file can be made in the folder
        attributes,   // the new file cannot take one of the old one's extended attributes (its ACL among them)
        permissions,  // the new file cannot take the old one's permission bits
        write,        // the new file cannot be written or flushed to disk
        rename,       // the new file cannot take the old one's place
        flush_folder, // the file was replaced, but the folder cannot be flushed to disk
    };
    step failed;
    std::string name;
    std::error_code error;
    // A file was there: left as it was, or, at flush_folder, replaced.
    bool file_was_there = false;
};

// Who owned the old file and who owns the new one, as the system names them ("alice:staff"), where the new file
// could not take the old one's owner: a user who replaces another user's file becomes its owner.
struct owner_change {
    std::string before;
    std::string after;
};

// The largest file the process may write, where the system sets a limit for it.
std::optional<std::uint64_t> file_size_limit() noexcept;

// A file that a user keeps, replaced whole or left as it was. The content goes to a new file in the file's
// folder: unnamed until the moment before the rename where the file system can make one, else under a unique
// hidden name; a later replace of the file removes what a process that ended before its rename left under such a
// name. The new file takes the old one's owner and group where the process may give them, its extended attributes
// (its ACL among them) and its permission bits. At the commit it is flushed to disk and takes the old file's place
// in one rename, so that a reader sees the old file or the new one, never a part; then the folder is flushed. A
// path that is a symbolic link keeps its link: the file it points to is replaced, or made. The work is done
// relative to the folder, so that only the file's own name counts against the system's limits. A failure before
// the rename, or a file dropped before its commit, leaves the old file as it was and no new one. A write that would
// pass the file_size_limit fails, and writes nothing.
class whole_file {
public:
    // Finds the file and makes the new one; `failure` says why not. A file nobody may write, or the process may
    // not, is read-only and not replaced.
    whole_file(std::string path, std::optional<replace_failure>& failure);
    ~whole_file();
    whole_file(const whole_file&) = delete;
    whole_file& operator=(const whole_file&) = delete;

    // Each failure removes the new file at once; the object is then only to be dropped.
    std::optional<replace_failure> write(std::string_view bytes);
    std::optional<replace_failure> commit();

    // The new file's name, for a process that must remove it when it is stopped; empty while the new file has no
    // name, and once committed or given up.
    const std::string& temporary_path() const;

    // Set where the new file could not take the old one's owner or group. A new file that lost the owner keeps
    // no setuid bit, one that lost the group no setgid bit.
    const std::optional<owner_change>& owner_changed() const;

private:
    struct state;
    std::unique_ptr<state> state_;
};

} // namespace platform
