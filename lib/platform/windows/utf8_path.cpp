/*
 * Turns UTF-8 into paths and back through the UTF-16 that Windows paths hold natively.
 */
#include <platform/utf8_path.h>

#include "unicode.h"

namespace platform {

std::filesystem::path path_from_utf8(std::string_view utf8)
{
    return std::filesystem::path(unicode::widen(utf8));
}

std::string utf8_of(const std::filesystem::path& path)
{
    return unicode::narrow(path.native());
}

} // namespace platform
