/*
 * Creates a new file under a fresh name in the folder and removes it on destruction, unless keep()
 * has cleared the path first.
 */
#include <platform/temporary_file.h>

#include "temporary_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

temporary_file::temporary_file(const std::filesystem::path& folder, std::string_view name, std::error_code& error)
{
    std::string made;
    error = temporary_name::make_under_new_name(name, [&](const std::string& candidate) {
        // O_EXCL makes a taken name fail with EEXIST, on which the next candidate is tried.
        file_ = ::open((folder / candidate).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        return file_ >= 0;
    }, made);
    if (!error)
        path_ = (folder / made).string();
}

temporary_file::~temporary_file()
{
    if (file_ >= 0)
        ::close(file_);
    if (!path_.empty())
        ::unlink(path_.c_str());
}

bool temporary_file::close() noexcept
{
    // The member becomes -1 before the close, so the destructor cannot close a number that may by
    // then belong to another file.
    return ::close(std::exchange(file_, -1)) == 0;
}

void temporary_file::keep() noexcept
{
    path_.clear();
}

} // namespace platform
