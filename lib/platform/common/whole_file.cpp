/*
 * Drops the new file on failure and reports its name.
 */
#include <platform/whole_file.h>

namespace platform {

std::optional<replace_failure> whole_file::failed(replace_failure::step at, std::error_code error)
{
    new_file_.reset();
    return replace_failure{at, path_, error};
}

const std::string& whole_file::temporary_path() const
{
    // The returned reference needs a string that outlives the call.
    static const std::string none;
    return new_file_ ? new_file_->path() : none;
}

} // namespace platform
