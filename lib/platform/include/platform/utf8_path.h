#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// A path the user wrote, in UTF-8, as the file system names it; and back. On Linux the bytes are the name; on
// Windows they are read as UTF-8 (bytes that are not become U+FFFD, which names no file), never in the ANSI code
// page that std::filesystem::path would take a narrow string in.
std::filesystem::path path_from_utf8(std::string_view utf8);
std::string utf8_of(const std::filesystem::path& path);

} // namespace platform
