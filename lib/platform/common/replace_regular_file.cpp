#include <platform/regular_file.h>

namespace platform {

replace_outcome replace_regular_file(const std::string& path, std::string_view content)
{
    replace_outcome outcome;
    whole_file file(path, outcome.failure);
    if (!outcome.failure)
        outcome.failure = file.write(content);
    if (!outcome.failure)
        outcome.failure = file.commit();
    // A flush of the folder fails after the file took its new owner.
    if (!outcome.failure || outcome.failure->failed == replace_failure::step::flush_folder)
        outcome.owner_changed = file.owner_changed();
    return outcome;
}

} // namespace platform
