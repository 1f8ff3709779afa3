#include <platform/regular_file.h>

namespace platform {

std::optional<replace_failure> replace_regular_file(const std::string& path, std::string_view content)
{
    std::optional<replace_failure> failure;
    whole_file file(path, failure);
    if (!failure)
        failure = file.write(content);
    if (!failure)
        failure = file.commit();
    return failure;
}

} // namespace platform
