#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// An open file as the system names it: a descriptor, or on Windows a HANDLE.
#if defined(_WIN32)
using native_file = void*;
inline const native_file no_file = reinterpret_cast<void*>(-1); // INVALID_HANDLE_VALUE
#else
using native_file = int;
inline constexpr native_file no_file = -1;
#endif

// A new file in a folder, under a name that no other file has: ".<name>.<process>.<count>.tmp", hidden, and made
// only where no file of that name is, so that no other writer shares it. It is removed when dropped, unless kept.
class temporary_file {
public:
    // `name` is that of the file it stands for, of which the new name keeps the first 64 bytes, cut between
    // characters, to stay within the folder's limit. It is made with the permissions the process gives new files;
    // `error` says why not.
    temporary_file(const std::filesystem::path& folder, std::string_view name, std::error_code& error);
    ~temporary_file();
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;

    native_file descriptor() const noexcept { return file_; }
    // Empty once kept or when it could not be made.
    const std::string& path() const noexcept { return path_; }
    // False, with the system's error set, when the close fails: what was written may not have reached the disk.
    bool close() noexcept;
    // Leaves the file to the caller, who has given it another name.
    void keep() noexcept;

private:
    std::string path_;
    native_file file_ = no_file;
};

} // namespace platform
