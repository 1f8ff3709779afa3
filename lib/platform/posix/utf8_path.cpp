/*
 * Copies the bytes unchanged both ways, as a native path here is a byte string.
 */
#include <platform/utf8_path.h>

namespace platform {

std::filesystem::path path_from_utf8(std::string_view utf8)
{
    return std::filesystem::path(std::string(utf8));
}

std::string utf8_of(const std::filesystem::path& path)
{
    return path.native();
}

} // namespace platform
