#pragma once
#include <string>
#include <string_view>

// The producer's text is UTF-8; Windows' file system and environment speak UTF-16.
namespace platform::unicode {

// Bytes that are not UTF-8 become U+FFFD, which names no file a user made.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

} // namespace platform::unicode
